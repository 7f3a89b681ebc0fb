/*
 * The base of the program's events. The COM getters and handlers each run inside kapi::Guard,
 * which receives the errors thrown by kapi::Check and kapi::Error. The sender JID object is made
 * once in the constructor and is later filled in place with AssignTo. Queuing goes through the
 * services' queue, then the sound, then the subclass's WriteHistory. Subclasses supply Open, Send
 * and WriteHistory, and they use WriteRecord and the item readers to build their history records.
 */
#include "events/TKestrumEvent.h"

#include "core/Settings.h"
#include "events/ContactJID.h"
#include "history/TimeStamp.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

TKestrumEvent::TKestrumEvent(Environment env, QString typeId, QString soundId, bool sendable)
    : env_(std::move(env)), typeId_(std::move(typeId)), soundId_(std::move(soundId)), sendable_(sendable) {
  sender_ = MakeJID(env_->services, QString());
}

HRESULT TKestrumEvent::QueryInterface(REFIID riid, void** object) {
  // A kind that cannot be sent hides the sendable interface, so a caller that asks for
  // IKAPISendableEvent learns it cannot start one. The out pointer is cleared, as QueryInterface
  // requires on failure.
  if (riid == IID_IKAPISendableEvent && !sendable_) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  return Object::QueryInterface(riid, object);
}

HRESULT TKestrumEvent::get_ID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(typeId_, value); });
}

HRESULT TKestrumEvent::get_TimeStamp(DATE* value) {
  return kapi::Guard([&] { kapi::Return(timeStamp_, value); });
}

HRESULT TKestrumEvent::get_FromJID(IJID** value) {
  return kapi::Guard([&] { kapi::Return(sender_, value); });
}

HRESULT TKestrumEvent::OnOpen() {
  return kapi::Guard([&] { Open(); });
}

HRESULT TKestrumEvent::OnQueue() {
  return kapi::Guard([&] { Queue(); });
}

HRESULT TKestrumEvent::OnSend(IJID* jid) {
  return kapi::Guard([&] {
    if (!jid) throw kapi::Error("OnSend: no JID", E_POINTER);
    const QString bare = BareJID(jid);
    kapi::Check(jid->AssignTo(sender_.Get()));
    // The roster item follows the target's bare JID, so a resource in the address does not split
    // one contact into several items.
    item_ = FindOrCreateRosterItem(env_->engine, env_->services, bare);
    Send();
  });
}

void TKestrumEvent::SetSender(IJID* jid) {
  // The time stamp is set here, not in the constructor, so an event carries the moment its sender
  // became known. With a null jid the sender JID keeps its previous value, but the roster lookup
  // still runs.
  timeStamp_ = history::Now();
  if (jid) kapi::Check(jid->AssignTo(sender_.Get()));
  item_ = FindOrCreateRosterItem(env_->engine, env_->services, BareJID(jid));
}

QString TKestrumEvent::SenderText() const { return FullJID(sender_.Get()); }

void TKestrumEvent::Queue() {
  // The queue refuses what it cannot show (an unregistered type); nothing sounds then.
  kapi::Check(env_->services->QueueEvent(this));
  // The sound needs three things: a sender who is not ignored, a sound ID for the kind, and a
  // player from the environment. A refusal from QueueEvent throws through kapi::Check first, so
  // neither sound nor history follows it.
  if (!IsIgnored(*env_->settings, SenderText()) && !soundId_.isEmpty() && env_->playSound) env_->playSound(soundId_);
  WriteHistory();
}

void TKestrumEvent::WriteRecord(const QString& jid, const QString& name, const QString& text, const QString& field1,
                                const QString& field2) {
  // Every record is written as incoming, with the current time and under the event's type ID.
  // field1 and field2 default to empty strings.
  const auto type = kapi::ToBStr(typeId_);
  kapi::Check(env_->services->WriteEventToDB(type.Get(), history::Now(), hedIncoming, kapi::ToBStr(jid).Get(),
                                             kapi::ToBStr(name).Get(), kapi::ToBStr(text).Get(),
                                             kapi::ToBStr(field1).Get(), kapi::ToBStr(field2).Get()));
}

QString TKestrumEvent::ItemBareJID() const {
  // Without a roster item the sender's own JID stands in, reduced to its bare form. ItemName falls
  // back the same way.
  if (!item_) return BareJID(SenderText());
  auto jid = kapi::ReadRef(static_cast<IJabberObject*>(item_.Get()), &IJabberObject::get_JID);
  return BareJID(jid.Get());
}

QString TKestrumEvent::ItemName() const {
  if (!item_) return BareJID(SenderText());
  return QString::fromStdU16String(kapi::Read(static_cast<IJabberObject*>(item_.Get()), &IJabberObject::get_Name));
}

QString TKestrumEvent::Body() const {
  return message_ ? QString::fromStdU16String(kapi::Read(message_.Get(), &IJabberMessage::get_Body)) : QString();
}

}  // namespace kestrum
