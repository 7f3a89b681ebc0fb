/*
 * Opens and tracks the event windows. Each reading or subscription form is created with its
 * controller as a child, wired by signals, and recorded in open_ through guarded pointers. Because
 * the forms delete themselves on close, entries go stale, and Prune drops them before the list is
 * walked. The unlisted-contact dialog is held apart in unlisted_, so at most one exists. The
 * destructor closes everything, and each closing lets a controller complete its event.
 */
#include "eventwindows/EventWindows.h"

#include "core/Settings.h"
#include "events/ContactJID.h"
#include "events/EventQueue.h"
#include "eventwindows/TEventToUnlistedForm.h"
#include "eventwindows/TMsgReadForm.h"
#include "eventwindows/TSubscriptionReqForm.h"
#include "eventwindows/UnlistedEventController.h"

namespace kestrum {

EventWindows::~EventWindows() { CloseAll(); }

void EventWindows::Keep(QWidget* window, ReadWindowController* controller, const QString& typeId) {
  // With WA_DeleteOnClose the form vanishes on close, and so does the controller parented to it.
  // The QPointers in open_ then turn null.
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (services_.icon) window->setWindowIcon(services_.icon(typeId));
  Prune();
  open_.push_back({window, controller});
}

void EventWindows::Prune() {
  open_.erase(std::remove_if(open_.begin(), open_.end(), [](const Open& o) { return !o.window || !o.controller; }),
              open_.end());
}

void EventWindows::OpenReadWindow(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem* item,
                                  bool systemMode) {
  auto* form = new TMsgReadForm(services_.geometry);
  // The controller is a child of the form, so it is destroyed with it and needs no separate owner.
  auto* controller = new ReadWindowController(*form, services_.ports, event, message, item, systemMode, form);
  QObject::connect(form, &TMsgReadForm::replyClicked, controller, &ReadWindowController::Reply);
  QObject::connect(form, &TMsgReadForm::readNextClicked, controller, &ReadWindowController::ReadNext);
  QObject::connect(form, &TMsgReadForm::closed, controller, &ReadWindowController::Closed);
  Keep(form, controller, event ? EventTypeID(event) : QString());
  // Shown runs before show, so the content, the Read Next state and the displayed notice are done
  // when the window appears. Bringing it to the front follows the user's setting.
  controller->Shown();
  form->show();
  if (services_.ports.settings.msgToFront) form->BringToFront();
}

void EventWindows::OpenSubscriptionWindow(IKAPIEvent* event, IJabberRosterItem* item, IJabberMessage* request) {
  auto* form = new TSubscriptionReqForm(services_.geometry);
  auto* controller =
      new SubscriptionWindowController(*form, services_.ports, services_.answers, event, request, item, form);
  QObject::connect(form, &TSubscriptionReqForm::acceptClicked, controller, &SubscriptionWindowController::Accept);
  QObject::connect(form, &TSubscriptionReqForm::denyClicked, controller, &SubscriptionWindowController::Deny);
  QObject::connect(form, &TSubscriptionReqForm::closed, controller, &ReadWindowController::Closed);
  Keep(form, controller, QStringLiteral("Kestrum.AuthRequest"));
  // Prepare fills the groups and the add option before Shown fills the texts. Subscription windows
  // always come to the front.
  controller->Prepare();
  controller->Shown();
  form->show();
  form->BringToFront();
}

void EventWindows::UpdateWaitingIndications() {
  Prune();
  // Prune runs first, so no call reaches a controller whose form has been deleted.
  for (const Open& o : open_) o.controller->UpdateReadNext();
}

// A send action opens a compose or chat window, which brings its own forward; a reading window
// is never what it starts, so "Reply" beside another message from the same contact still writes.
bool EventWindows::BringForward(const QString&, const QString&) { return false; }

TEventToUnlistedForm* EventWindows::OpenUnlistedDialog(const QString& defaultEvent, QWidget* parent) {
  // A second request raises the open dialog rather than making another; defaultEvent is then not
  // used.
  if (unlisted_) {
    unlisted_->raise();
    unlisted_->activateWindow();
    return unlisted_;
  }
  auto* form = new TEventToUnlistedForm(services_.geometry, parent);
  form->setAttribute(Qt::WA_DeleteOnClose);
  auto* controller =
      new UnlistedEventController(*form, services_.ports.queue, services_.ports.services, defaultEvent, form);
  const auto types = controller->Prepare();
  // Icons are set by position, matching the order of the types that Prepare returned.
  if (services_.icon)
    for (int i = 0; i < static_cast<int>(types.size()); ++i) form->SetTypeIcon(i, services_.icon(types[i].id));
  QObject::connect(form, &TEventToUnlistedForm::okClicked, controller, &UnlistedEventController::Ok);
  unlisted_ = form;
  form->show();
  return form;
}

QList<QWidget*> EventWindows::OpenWindows() const {
  QList<QWidget*> windows;
  for (const Open& o : open_)
    if (o.window && o.controller) windows << o.window.data();
  return windows;
}

void EventWindows::CloseAll() {
  // Only entries whose window and controller both still exist are closed. Each close emits closed,
  // and the controller then completes its event.
  const auto windows = OpenWindows();
  for (QWidget* window : windows) window->close();
  Prune();
  if (unlisted_) unlisted_->close();
}

}  // namespace kestrum
