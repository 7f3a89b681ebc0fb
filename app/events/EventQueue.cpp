/*
 * Keeps a reference to each waiting event, oldest first, and reflects the queue in the notice
 * window, the contact rows and the status. Queue checks the sender and type, appends the event and
 * either joins an existing notice entry or adds a new one. Open, Completed and DiscardAll take
 * events out, update or grey their entries, reapply the contact rows and call Changed, which
 * informs the status port and the changed callback.
 */
#include "events/EventQueue.h"

#include <algorithm>

#include "core/Localization.h"
#include "core/Settings.h"
#include "events/ContactJID.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "kapi/Variant.h"
#include "notify/NotifyController.h"

namespace kestrum {

QString EventTypeID(IKAPIEvent* event) { return QString::fromStdU16String(kapi::Read(event, &IKAPIEvent::get_ID)); }

QString EventSender(IKAPIEvent* event) {
  auto jid = kapi::ReadRef(event, &IKAPIEvent::get_FromJID);
  return FullJID(jid.Get());
}

// Looks the type up by ID in the services' event-type collection. The result is null when there is
// no collection.
kapi::ComPtr<IKAPIEventType> EventQueue::TypeOf(const QString& typeId) const {
  auto types = kapi::ReadRef(ports_.services, &IKAPIServices::get_EventTypes);
  if (!types) return nullptr;
  const kapi::Variant index(kapi::View(typeId));
  kapi::ComPtr<IKAPIEventType> type;
  kapi::Check(types->get_Item(index, type.Out()));
  return type;
}

// Example: with count 1 the SEventNotice text stands alone. With count 2 it becomes the first
// argument of SEventNoticeCount, with 2 as the second.
QString EventQueue::NoticeText(const QString& typeName, const QString& sender, int count) const {
  const QString text = LocalizedFormat(QStringLiteral("SEventNotice"), {typeName, DisplayName(ports_.engine, sender)});
  return count > 1 ? LocalizedFormat(QStringLiteral("SEventNoticeCount"), {text, count}) : text;
}

// Matches on the first event's type and bare sender. Entries that are empty or have lost their
// click action are skipped, so a greyed entry is never reused.
NotifyEntry EventQueue::EntryToJoin(const QString& typeId, const QString& sender) const {
  if (!ports_.notices) return {};
  for (const NotifyEntry& entry : ports_.notices->Entries()) {
    if (entry->events.empty() || !entry->HasClickAction()) continue;
    IKAPIEvent* first = entry->events.front().Get();
    if (EventTypeID(first) == typeId && SameContact(EventSender(first), sender)) return entry;
  }
  return {};
}

void EventQueue::Queue(IKAPIEvent* event) {
  if (!event) throw kapi::Error("QueueEvent: no event", E_POINTER);
  const QString sender = EventSender(event);
  if (ports_.settings && IsIgnored(*ports_.settings, sender)) return;
  const QString typeId = EventTypeID(event);
  const auto type = TypeOf(typeId);
  // Nothing could show or name such an event: refuse it before it waits unseen.
  if (!type) throw kapi::Error(QStringLiteral("The event type \"%1\" is not registered").arg(typeId).toStdString());
  const QString typeName = QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_Name));
  // Counted before the append, so it reflects only earlier events. The contact rows are told only
  // when the first event from that contact arrives.
  const bool wasWaiting = CountWaitingFrom(sender, QString()) > 0;
  queue_.emplace_back(event);

  if (ports_.notices) {
    if (NotifyEntry entry = EntryToJoin(typeId, sender)) {
      entry->events.emplace_back(event);
      entry->text = NoticeText(typeName, sender, static_cast<int>(entry->events.size()));
      ports_.notices->UpdateEntry(entry);
    } else {
      NotifyController* notices = ports_.notices;
      // A click opens the oldest event joined to the entry, then hides the notice window.
      auto onClick = [this, notices](const NotifyEntry& clicked) {
        if (!clicked->events.empty()) {
          const kapi::ComPtr<IKAPIEvent> first = clicked->events.front();
          Open(first.Get());
        }
        notices->HideWindow();
      };
      entry = notices->AddEntry(NoticeText(typeName, sender, 1), kNoticeProgress, std::move(onClick),
                                ports_.icon ? ports_.icon(typeId) : QIcon());
      entry->events.emplace_back(event);
    }
    // Popup types show the window. Otherwise an open window is laid out again to show the new or
    // changed entry.
    if (ports_.settings && ports_.settings->IsPopupEvent(typeId))
      ports_.notices->Popup(false, false);
    else if (ports_.notices->Shown())
      ports_.notices->Relayout();
  }
  if (!wasWaiting && ports_.lists) ports_.lists->ShowEventQueued(BareJID(sender), typeId);
  Changed();
}

// Events are matched by object identity. When some remain, the text is recounted, with an empty
// type name if the type is no longer registered. An emptied entry loses its click action and turns
// kNoticeSpent, which keeps EntryToJoin from reusing it.
void EventQueue::LeaveNotice(IKAPIEvent* event) {
  if (!ports_.notices) return;
  const NotifyEntry entry = ports_.notices->FindEntry(event);
  if (!entry) return;
  auto& held = entry->events;
  held.erase(std::remove_if(held.begin(), held.end(),
                            [event](const kapi::ComPtr<IKAPIEvent>& e) { return kapi::SameObject(e.Get(), event); }),
             held.end());
  if (!held.empty()) {
    const auto type = TypeOf(EventTypeID(event));
    const QString name =
        type ? QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_Name)) : QString();
    entry->text = NoticeText(name, EventSender(event), static_cast<int>(held.size()));
  } else {
    entry->clickAction = nullptr;
    entry->colour = kNoticeSpent;
  }
  ports_.notices->UpdateEntry(entry);
}

bool EventQueue::Remove(IKAPIEvent* event) {
  const auto it = std::find_if(queue_.begin(), queue_.end(),
                               [event](const kapi::ComPtr<IKAPIEvent>& e) { return kapi::SameObject(e.Get(), event); });
  if (it == queue_.end()) return false;
  queue_.erase(it);
  return true;
}

// The event leaves the queue, the status and the notice before OnOpen runs, so its window starts
// with it no longer waiting. keep holds the event alive throughout.
void EventQueue::Open(IKAPIEvent* event) {
  if (!event) return;
  // The queue and the notice may hold the last references; the event must outlive its opening.
  const kapi::ComPtr<IKAPIEvent> keep(event);
  const QString sender = EventSender(event);
  Remove(event);
  Changed();
  LeaveNotice(event);
  if (ports_.lists) ports_.lists->ReapplyWaitingEvents(BareJID(sender), true);
  kapi::Check(event->OnOpen());
}

void EventQueue::Completed(IKAPIEvent* event) {
  if (!event) return;
  const kapi::ComPtr<IKAPIEvent> keep(event);
  // The notice entry is updated only for an event that was still queued. The contact rows are
  // reapplied either way.
  const bool waited = Remove(event);
  if (waited) LeaveNotice(event);
  if (ports_.lists) ports_.lists->ReapplyWaitingEvents(BareJID(EventSender(event)), true);
  Changed();
}

void EventQueue::DiscardAll() {
  // The moved-from vector is cleared because its state is unspecified. All entries are updated
  // before the rows, and Changed runs once.
  const std::vector<kapi::ComPtr<IKAPIEvent>> dropped = std::move(queue_);
  queue_.clear();
  for (const auto& event : dropped) LeaveNotice(event.Get());
  for (const auto& event : dropped)
    if (ports_.lists) ports_.lists->ReapplyWaitingEvents(BareJID(EventSender(event.Get())), true);
  Changed();
}

void EventQueue::Changed() {
  if (ports_.status) ports_.status->ShowStatus();
  if (ports_.changed) ports_.changed();
}

QString EventQueue::FirstTypeID() const { return queue_.empty() ? QString() : EventTypeID(queue_.front().Get()); }

void EventQueue::OpenFirst() {
  if (queue_.empty()) return;
  // Copied because Open erases it from queue_, which would leave a reference to front() dangling.
  const kapi::ComPtr<IKAPIEvent> first = queue_.front();
  Open(first.Get());
}

// An empty typeId matches any type, and the sender is compared in bare form.
kapi::ComPtr<IKAPIEvent> EventQueue::FirstFrom(const QString& jid, const QString& typeId) const {
  for (const auto& event : queue_)
    if ((typeId.isEmpty() || EventTypeID(event.Get()) == typeId) && SameContact(EventSender(event.Get()), jid))
      return event;
  return nullptr;
}

bool EventQueue::Contains(IKAPIEvent* event) const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [event](const kapi::ComPtr<IKAPIEvent>& e) { return kapi::SameObject(e.Get(), event); });
}

QString EventQueue::FirstWaitingTypeFrom(const QString& jid) const {
  const auto first = FirstFrom(jid);
  return first ? EventTypeID(first.Get()) : QString();
}

int EventQueue::CountWaitingFrom(const QString& jid, const QString& typeId) const {
  return static_cast<int>(std::count_if(queue_.begin(), queue_.end(), [&](const kapi::ComPtr<IKAPIEvent>& e) {
    return (typeId.isEmpty() || EventTypeID(e.Get()) == typeId) && SameContact(EventSender(e.Get()), jid);
  }));
}

bool EventQueue::OpenFirstFrom(const QString& jid) {
  const auto first = FirstFrom(jid);
  if (!first) return false;
  Open(first.Get());
  return true;
}

void EventQueue::SendEvent(const QString& typeId, const QString& jid) {
  // An existing window brought forward for this type and contact takes the place of a new event.
  if (ports_.windows && ports_.windows->BringForward(typeId, jid)) return;
  StartEvent(typeId, jid);
}

// The type ID serves as the class ID. An object that is not sendable is dropped, and a sendable
// one is started towards the bare JID.
void EventQueue::StartEvent(const QString& typeId, const QString& jid) {
  kapi::ComPtr<IUnknown> object;
  kapi::Check(ports_.services->CreateInstance(kapi::ToBStr(typeId).Get(), object.Out()));
  auto sendable = object.As<IKAPISendableEvent>();
  if (!sendable) return;
  kapi::Check(sendable->OnSend(MakeJID(ports_.services, BareJID(jid)).Get()));
}

}  // namespace kestrum
