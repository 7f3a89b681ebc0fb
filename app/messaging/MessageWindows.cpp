/*
 * Keeps the lists of chat and compose windows, each entry a form with its controller held through
 * QPointer, so a deleted one reads as null. Lookups skip entries whose form or controller is gone
 * or whose controller reports closed, and compare contacts with SameContact against the stored
 * bare JID. Prune drops such entries before a new window is added. Opening builds a form that
 * deletes itself on close and a controller parented to the form, wires the form's signals to the
 * controller, shows the form and only then calls Shown. Placement stores for compose windows live
 * in a map keyed by lower-cased bare JID.
 */
#include "messaging/MessageWindows.h"

#include "core/Localization.h"
#include "core/Settings.h"
#include "events/ContactJID.h"
#include "events/EventQueue.h"
#include "events/MessageError.h"
#include "kapi/Properties.h"
#include "messaging/ChatController.h"
#include "messaging/ComposeController.h"
#include "messaging/MessageEntryTools.h"
#include "messaging/TChatMsgForm.h"
#include "messaging/TExRichEdit.h"
#include "messaging/TMsgSendForm.h"
#include "widgets/WindowGeometryStore.h"

namespace kestrum {

namespace {

QString SenderOf(IJabberMessage* message) {
  if (!message) return {};
  auto from = kapi::ReadRef(static_cast<IJabberPacket*>(message), &IJabberPacket::get_FromJID);
  return FullJID(from.Get());
}

QString ItemJID(IJabberRosterItem* item) {
  if (!item) return {};
  return FullJID(kapi::ReadRef(static_cast<IJabberObject*>(item), &IJabberObject::get_JID).Get());
}

}  // namespace

MessageWindows::MessageWindows(Services services) : services_(std::move(services)) {}

// Any window still open is closed, so none is left driving a controller after this object is gone.
MessageWindows::~MessageWindows() { CloseAll(); }

// An entry goes when its form was deleted, its controller is gone or its controller reports
// closed; remove_if with erase keeps the rest in order.
void MessageWindows::Prune() {
  chats_.erase(std::remove_if(chats_.begin(), chats_.end(),
                              [](const Chat& c) { return !c.form || !c.controller || c.controller->IsClosed(); }),
               chats_.end());
  composes_.erase(std::remove_if(composes_.begin(), composes_.end(),
                                 [](const Compose& c) { return !c.form || !c.controller || c.controller->IsClosed(); }),
                  composes_.end());
}

// The returned pointer points into chats_ and holds only until the list changes, for example
// through Prune or push_back in NewChat.
const MessageWindows::Chat* MessageWindows::FindChat(const QString& jid) const {
  for (const Chat& c : chats_)
    if (c.form && c.controller && !c.controller->IsClosed() && SameContact(c.controller->Contact().bareJid, jid))
      return &c;
  return nullptr;
}

const MessageWindows::Compose* MessageWindows::FindCompose(const QString& jid) const {
  for (const Compose& c : composes_)
    if (c.form && c.controller && !c.controller->IsClosed() && SameContact(c.controller->Contact().bareJid, jid))
      return &c;
  return nullptr;
}

MessageWindows::Chat MessageWindows::NewChat(const QString& jid, IKAPIEvent* event, IJabberMessage* message) {
  // Pruning first keeps dead entries from piling up as windows open and close.
  Prune();
  auto* form = new TChatMsgForm(services_.geometry);
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (services_.icon) form->setWindowIcon(services_.icon(QStringLiteral("Kestrum.ChatMsg")));
  const TEmoticonScheme* scheme = services_.emoticons ? services_.emoticons() : nullptr;
  form->Tools().SetEmoticonScheme(scheme);
  // The conversation shows emoticons only when the setting allows, while the entry's button gets
  // the scheme either way.
  if (scheme && services_.ports.settings->displayEmoticons) form->Conversation().SetEmoticons(scheme, nullptr);
  if (services_.icon)
    form->Tools().SetSecureIcons(services_.icon(QStringLiteral("Kestrum.Icon.Secure")),
                                 services_.icon(QStringLiteral("Kestrum.Icon.Insecure")));
  // Parented to the form, the controller is deleted together with the window.
  auto* controller = new ChatController(*form, services_.ports, ContactFor(services_.ports, jid), form);
  QObject::connect(form, &TChatMsgForm::sendRequested, controller, &ChatController::Send);
  QObject::connect(form, &TChatMsgForm::entryEdited, controller, &ChatController::EntryEdited);
  QObject::connect(form, &TChatMsgForm::secureClicked, controller, &ChatController::PickEncryptor);
  QObject::connect(form, &TChatMsgForm::closed, controller, &ChatController::Closed);
  chats_.push_back({form, controller});
  // Shown first, so that the translator's pass over the design-time texts comes before ours.
  form->show();
  controller->Shown();
  // An event given is taken before the message is shown, and the message counts as having come
  // with an event only when one was given.
  if (event) controller->TakeEvent(event);
  if (message) controller->ShowIncoming(message, event != nullptr);
  // Runs after the window is in chats_, so that waiting chats opened for the contact find this
  // window rather than opening another.
  if (services_.openWaitingChats) services_.openWaitingChats(controller->Contact().bareJid);
  return {form, controller};
}

void MessageWindows::OpenChat(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem* item) {
  // The address is taken from the message's sender, then the roster item's JID, then the event's
  // sender.
  QString jid = SenderOf(message);
  if (jid.isEmpty()) jid = ItemJID(item);
  if (jid.isEmpty() && event) jid = EventSender(event);
  // An existing window takes the event and message without being brought forward; only a new
  // window follows chatToFront.
  if (const Chat* chat = FindChat(jid)) {
    chat->controller->TakeEvent(event);
    chat->controller->ShowIncoming(message, true);
    return;
  }
  const Chat chat = NewChat(jid, event, message);
  if (services_.ports.settings->chatToFront && chat.form) chat.form->BringToFront();
  if (services_.bringProgramToFront) services_.bringProgramToFront();
}

bool MessageWindows::ShowInOpenChat(IJabberMessage* message) {
  // False tells the caller that no chat window is open for the sender, so the message is left to
  // it.
  const Chat* chat = FindChat(SenderOf(message));
  if (!chat) return false;
  chat->controller->ShowIncoming(message, false);
  return true;
}

void MessageWindows::StartChat(const QString& jid) {
  if (const Chat* chat = FindChat(jid)) {
    chat->form->BringToFront();
    return;
  }
  NewChat(jid, nullptr, nullptr).form->BringToFront();
}

// While a compose window is sending, a further request for that contact neither opens a second
// window nor raises this one.
void MessageWindows::StartMessage(const QString& jid) {
  if (const Compose* compose = FindCompose(jid)) {
    if (!compose->controller->IsSending()) compose->form->BringToFront();
    return;
  }
  Prune();
  const MessageContact contact = ContactFor(services_.ports, jid);
  // One store per contact regardless of case, created on first use and kept after the window
  // closes: "Ann@x" and "ann@x" both use "MsgSendForm\ann@x".
  auto& placement = placements_[contact.bareJid.toLower()];
  if (!placement && services_.geometry)
    placement = std::make_unique<NamedGeometryStore>(*services_.geometry,
                                                     QStringLiteral("MsgSendForm\\") + contact.bareJid.toLower());
  auto* form = new TMsgSendForm(placement.get(), *services_.ports.timers, services_.icons);
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (services_.icon) {
    form->setWindowIcon(services_.icon(QStringLiteral("Kestrum.Message")));
    form->Tools().SetSecureIcons(services_.icon(QStringLiteral("Kestrum.Icon.Secure")),
                                 services_.icon(QStringLiteral("Kestrum.Icon.Insecure")));
  }
  form->Tools().SetEmoticonScheme(services_.emoticons ? services_.emoticons() : nullptr);
  auto* controller = new ComposeController(*form, services_.ports, contact, form);
  QObject::connect(form, &TMsgSendForm::sendRequested, controller, &ComposeController::Send);
  QObject::connect(form, &TMsgSendForm::secureClicked, controller, &ComposeController::PickEncryptor);
  QObject::connect(form, &TMsgSendForm::closed, controller, &ComposeController::Closed);
  // The picker answers asynchronously; the guard drops an answer that arrives after the controller
  // is deleted.
  QObject::connect(form, &TMsgSendForm::addRecipientsClicked, controller, [this, form, controller] {
    if (!services_.pickContacts) return;
    QPointer<ComposeController> guard(controller);
    services_.pickContacts(form, [guard](std::vector<Recipient> chosen) {
      if (guard) guard->AddRecipients(chosen);
    });
  });
  composes_.push_back({form, controller});
  form->show();
  controller->Shown();
  form->BringToFront();
}

void MessageWindows::AddStatusLine(const QString& jid, const QString& text) {
  if (const Chat* chat = FindChat(jid)) chat->controller->AddStatusLine(text);
}

void MessageWindows::ShowNotDelivered(IJabberMessage* error) {
  const QString jid = SenderOf(error);
  // An error with no sender cannot be matched to a contact and is dropped.
  if (jid.isEmpty()) return;
  QString why = MessageErrorText(error);
  if (why.isEmpty()) why = LocalizedText(QStringLiteral("SSendFailed"));
  const Chat* chat = FindChat(jid);
  // The found entry is copied rather than held by pointer, and a chat window is opened if none
  // exists, so the reason always has a window to appear in.
  const Chat opened = chat ? *chat : NewChat(jid, nullptr, nullptr);
  if (opened.controller) opened.controller->ShowNotDelivered(why);
}

TChatMsgForm* MessageWindows::ChatWindow(const QString& jid) const {
  const Chat* chat = FindChat(jid);
  return chat ? chat->form.data() : nullptr;
}

TMsgSendForm* MessageWindows::ComposeWindow(const QString& jid) const {
  const Compose* compose = FindCompose(jid);
  return compose ? compose->form.data() : nullptr;
}

ChatController* MessageWindows::ChatControllerFor(const QString& jid) const {
  const Chat* chat = FindChat(jid);
  return chat ? chat->controller.data() : nullptr;
}

ComposeController* MessageWindows::ComposeControllerFor(const QString& jid) const {
  const Compose* compose = FindCompose(jid);
  return compose ? compose->controller.data() : nullptr;
}

// Lists live windows only, all chats first and then compose windows.
QList<QWidget*> MessageWindows::OpenWindows() const {
  QList<QWidget*> windows;
  for (const Chat& c : chats_)
    if (c.form && c.controller && !c.controller->IsClosed()) windows << c.form.data();
  for (const Compose& c : composes_)
    if (c.form && c.controller && !c.controller->IsClosed()) windows << c.form.data();
  return windows;
}

void MessageWindows::CloseAll() {
  // Works from a copy because closing can run code that touches the lists; Prune then drops
  // whatever the closing left dead.
  const auto windows = OpenWindows();
  for (QWidget* window : windows) window->close();
  Prune();
}

}  // namespace kestrum
