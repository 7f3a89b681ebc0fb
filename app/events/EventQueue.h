// The events waiting for the user, oldest first, with what shows them: a notice entry per type
// and contact ("(2 in queue)"), the contact's rows, the tray and the status. Opening an event
// takes it out of the queue before its window shows. The services object's QueueEvent and
// EventCompleted end here.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <vector>

#include "Kestrum_TLB.h"
#include "kapi/ComPtr.h"
#include "notify/TNotifyItem.h"
#include "ports/ProgramPorts.h"

namespace kestrum {

class NotifyController;
class TSettings;

class EventQueue final : public EventQueueView {
 public:
  struct Ports {
    IKAPIServices* services = nullptr;
    IStanzer* engine = nullptr;
    TSettings* settings = nullptr;
    NotifyController* notices = nullptr;
    ContactListsPort* lists = nullptr;
    UserStatusPort* status = nullptr;
    EventWindowsPort* windows = nullptr;
    std::function<QIcon(const QString& iconId)> icon;
    // The queue changed: the tray starts or stops blinking.
    std::function<void()> changed;
  };

  explicit EventQueue(Ports ports) : ports_(std::move(ports)) {}
  EventQueue(const EventQueue&) = delete;
  // The windows are made after the queue they work on.
  void SetWindows(EventWindowsPort* windows) { ports_.windows = windows; }
  EventQueue& operator=(const EventQueue&) = delete;

  // Appends the event; an ignored sender is dropped silently, an unregistered type raises.
  void Queue(IKAPIEvent* event);
  // Takes the event out of the queue and its notice entry, then lets it open its window.
  void Open(IKAPIEvent* event);
  // The event was handled elsewhere (its window closed, a plugin finished it).
  void Completed(IKAPIEvent* event);
  // Empties the queue without opening anything.
  void DiscardAll();

  int Count() const { return static_cast<int>(queue_.size()); }
  // The type ID of the first waiting event (its icon's ID); empty when none waits.
  QString FirstTypeID() const;
  void OpenFirst();
  // The first event of typeId (any type when empty) waiting from jid, or nil.
  kapi::ComPtr<IKAPIEvent> FirstFrom(const QString& jid, const QString& typeId = {}) const;
  bool Contains(IKAPIEvent* event) const;

  // EventQueueView
  bool HasWaiting() const override { return !queue_.empty(); }
  QString FirstWaitingTypeFrom(const QString& jid) const override;
  int CountWaitingFrom(const QString& jid, const QString& typeId) const override;
  bool OpenFirstFrom(const QString& jid) override;
  void SendEvent(const QString& typeId, const QString& jid) override;
  // Creates an event of typeId and starts it towards jid, whatever windows are open; a type no
  // factory makes, or one that cannot be started, does nothing.
  void StartEvent(const QString& typeId, const QString& jid);

 private:
  kapi::ComPtr<IKAPIEventType> TypeOf(const QString& typeId) const;
  QString NoticeText(const QString& typeName, const QString& sender, int count) const;
  NotifyEntry EntryToJoin(const QString& typeId, const QString& sender) const;
  // Takes the event out of its notice entry: the text counts what is left, an empty entry greys.
  void LeaveNotice(IKAPIEvent* event);
  bool Remove(IKAPIEvent* event);
  void Changed();

  Ports ports_;
  std::vector<kapi::ComPtr<IKAPIEvent>> queue_;
};

// Type ID and sender text of an event.
QString EventTypeID(IKAPIEvent* event);
QString EventSender(IKAPIEvent* event);

}  // namespace kestrum
