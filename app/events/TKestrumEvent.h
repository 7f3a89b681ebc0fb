// The program's own events: the base with its type, time stamp, contact, sound and roster item,
// queuing (sound unless ignored, then the kind's history record) and the send action of the
// kinds a user can start.
#pragma once

#include <QString>

#include <memory>

#include "Kestrum_TLB.h"
#include "events/EventEnvironment.h"
#include "kapi/Object.h"

namespace kestrum {

class TKestrumEvent : public kapi::Object<IKAPIEvent, IKAPISendableEvent> {
 public:
  using Environment = std::shared_ptr<const EventEnvironment>;

  // An event without a sender: an empty JID and no roster item yet.
  TKestrumEvent(Environment env, QString typeId, QString soundId, bool sendable);

  // IKAPIEvent
  HRESULT get_ID(BSTR* value) override;
  HRESULT get_TimeStamp(DATE* value) override;
  HRESULT get_FromJID(IJID** value) override;
  HRESULT OnOpen() override;
  HRESULT OnQueue() override;
  // IKAPISendableEvent, answered only by the kinds a user can start.
  HRESULT OnSend(IJID* jid) override;
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // The event is from (or to) this contact: the time stamp becomes now and the roster item the
  // contact's, a temporary one when the roster has none.
  void SetSender(IJID* jid);
  void SetMessage(IJabberMessage* message) { message_ = message; }

  const QString& TypeID() const { return typeId_; }
  const QString& SoundID() const { return soundId_; }
  QString SenderText() const;
  IJID* Sender() const { return sender_.Get(); }
  IJabberRosterItem* RosterItem() const { return item_.Get(); }
  IJabberMessage* Message() const { return message_.Get(); }
  bool Sendable() const { return sendable_; }

 protected:
  // What the kind shows when opened or started; the base has no window.
  virtual void Open() {}
  virtual void Send() {}
  // Called by OnQueue after the queue took the event (or ignored it).
  virtual void WriteHistory() {}
  virtual void Queue();

  void WriteRecord(const QString& jid, const QString& name, const QString& text, const QString& field1 = {},
                   const QString& field2 = {});
  QString ItemBareJID() const;
  QString ItemName() const;
  QString Body() const;

  Environment env_;

 private:
  QString typeId_;
  DATE timeStamp_ = 0;
  QString soundId_;
  bool sendable_;
  kapi::ComPtr<IJID> sender_;
  kapi::ComPtr<IJabberRosterItem> item_;
  kapi::ComPtr<IJabberMessage> message_;
};

}  // namespace kestrum
