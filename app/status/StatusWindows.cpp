/*
 * Creates each status window on first use and keeps it for later openings, all with the same
 * geometry store and parent. Answers come back through each form's finished signal: OK in "Change
 * Status Message" hands the text to StatusController, and OK in the message editor writes through
 * StoreStatusMessage.
 */
#include "status/StatusWindows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/Settings.h"
#include "status/StatusController.h"
#include "status/StatusMessages.h"
#include "status/TChangeStatusForm.h"
#include "status/TContactStatusForm.h"
#include "status/TStatusMsgForm.h"

namespace kestrum {

StatusWindows::StatusWindows(StatusController& status, TSettings& settings, WindowGeometryStore* geometry,
                             QWidget* parent)
    : status_(status), settings_(settings), geometry_(geometry), parent_(parent) {}

StatusWindows::~StatusWindows() = default;

TChangeStatusForm* StatusWindows::ChangeStatusForm() {
  if (!changeStatus_) {
    changeStatus_ = std::make_unique<TChangeStatusForm>(geometry_, parent_);
    // Connected once, when the form is made, so each OK announces the text once.
    QObject::connect(changeStatus_.get(), &TChangeStatusForm::finished, changeStatus_.get(), [this](int result) {
      if (result == TChangeStatusForm::Accepted) status_.ChangeStatusText(changeStatus_->Text());
    });
  }
  return changeStatus_.get();
}

TStatusMsgForm* StatusWindows::MessageForm() {
  if (!message_) message_ = std::make_unique<TStatusMsgForm>(geometry_, parent_);
  return message_.get();
}

TContactStatusForm* StatusWindows::ContactForm() {
  if (!contact_) contact_ = std::make_unique<TContactStatusForm>(geometry_, parent_);
  return contact_.get();
}

void StatusWindows::ChangeStatusText() { ChangeStatusForm()->open(status_.StatusText()); }

void StatusWindows::EditStatusMessage(TStatusMsg* message, int statusType, std::function<void(bool)> done) {
  TStatusMsgForm* form = MessageForm();
  // The form is reused, so every field is reset, and left blank for a new message.
  form->NameEdit()->setText(message ? message->name : QString());
  form->TextEdit()->setPlainText(message ? message->text : QString());
  form->MakeDefault()->setChecked(message && message->isDefault);
  // One answer per opening: the previous opening's connection goes.
  QObject::disconnect(form, &TStatusMsgForm::finished, nullptr, nullptr);
  // The message is looked up again on OK: the list may have changed while the window was open.
  std::weak_ptr<TStatusMsg> edited;
  // Only an entry of the list can be found again; a non-null message absent from it leaves edited
  // empty, so OK then stores nothing and reports false.
  for (const auto& entry : settings_.statusMsgs)
    if (entry.get() == message) edited = entry;
  QObject::connect(form, &TStatusMsgForm::finished, form,
                   [this, form, edited, isNew = message == nullptr, statusType, done = std::move(done)](int result) {
                     const auto target = edited.lock();
                     // A new message is always stored on OK; an existing one only while it is
                     // still in the list, so one deleted meanwhile gives done(false).
                     const bool store = result == TStatusMsgForm::Accepted && (isNew || target);
                     if (store)
                       StoreStatusMessage(settings_, target.get(), statusType, form->NameEdit()->text(),
                                          form->TextEdit()->toPlainText(), form->MakeDefault()->isChecked());
                     if (done) done(store);
                   });
  form->open();
}

void StatusWindows::ShowContactStatus(const QString& bareJid, const QString& text) {
  ContactForm()->Show(bareJid, text);
}

}  // namespace kestrum
