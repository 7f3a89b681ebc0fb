// How the program's parts reach one another: the engine's reports as the main controller hands
// them on, the queue of waiting events, the contact lists and the user's own status. Each part
// implements its interface; the program wires them at start-up and tests give fakes.
#pragma once

#include <QString>

#include "Kestrum_TLB.h"

namespace kestrum {

// What the engine reports, handed on by the main controller after its own handling, to every
// observer in the order they were added. Observers pick what concerns them.
class StanzaObserver {
 public:
  virtual ~StanzaObserver() = default;
  virtual void RosterItem(IJabberRosterItem* /*item*/) {}
  virtual void Message(IJabberMessage* /*message*/) {}
  virtual void Presence(IJabberPresence* /*presence*/) {}
  // A step of the connect procedure starts (e.g. "Kestrum.Jabber.Roster").
  virtual void ConnectStepStart(const QString& /*stepId*/) {}
  // The stream is up and logged in; the connect procedure follows.
  virtual void Connected() {}
  virtual void ProcedureComplete() {}
  // The connection ended (orderly or by error) and the program's state was reset.
  virtual void Disconnected(bool /*lostByError*/) {}
};

// The queue of events the user has not opened yet, as the contact lists and the status display
// see it. JIDs are compared ignoring the resource.
class EventQueueView {
 public:
  virtual ~EventQueueView() = default;
  virtual bool HasWaiting() const = 0;
  // The type ID of the first event waiting from jid; empty when none waits.
  virtual QString FirstWaitingTypeFrom(const QString& jid) const = 0;
  // How many events wait from jid; an empty typeId counts every type.
  virtual int CountWaitingFrom(const QString& jid, const QString& typeId) const = 0;
  // Opens the first event waiting from jid; false when none waits.
  virtual bool OpenFirstFrom(const QString& jid) = 0;
  // The send action of an event type towards jid: an open window for that type and contact
  // comes forward, otherwise a new event of the type is created and started.
  virtual void SendEvent(const QString& typeId, const QString& jid) = 0;
};

// The two contact lists as the events and the message handling reach them.
class ContactListsPort {
 public:
  virtual ~ContactListsPort() = default;
  // An event of typeId from jid was queued while none from jid waited: its image, blinking.
  virtual void ShowEventQueued(const QString& jid, const QString& typeId) = 0;
  // Shows the first event still waiting from jid; with clearing, a contact with nothing left
  // waiting loses the event image and stops blinking.
  virtual void ReapplyWaitingEvents(const QString& jid, bool clearing) = 0;
  // The sender of a message who is not on the roster, under "not in list".
  virtual void AddNotInList(const QString& jid) = 0;
};

// The windows opened for events. Each window keeps a reference to its event while it is open.
class EventWindowsPort {
 public:
  virtual ~EventWindowsPort() = default;
  // A message reading window; systemMode for system notices and subscription answers.
  virtual void OpenReadWindow(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem* item, bool systemMode) = 0;
  virtual void OpenSubscriptionWindow(IKAPIEvent* event, IJabberRosterItem* item, IJabberMessage* request) = 0;
  // Every open reading window updates its indication of further waiting messages.
  virtual void UpdateWaitingIndications() = 0;
  // Brings forward an open window of an event of typeId for jid (resource ignored); false when
  // there is none.
  virtual bool BringForward(const QString& typeId, const QString& jid) = 0;
};

// The answers to a subscription request event, as its window gives them.
class SubscriptionAnswers {
 public:
  virtual ~SubscriptionAnswers() = default;
  virtual void Accept(IKAPIEvent* request) = 0;
  // The request window's accept: approve, and add the contact under group only when asked to.
  virtual void AcceptFromWindow(IKAPIEvent* request, bool addToRoster, const QString& group) = 0;
  virtual void Deny(IKAPIEvent* request) = 0;
};

enum class PresenceKind { Available, Unavailable, Invisible, Subscribe, Subscribed, Unsubscribe, Unsubscribed };

// The user's own status: codes 0 offline, 1 available, 2 free for chat, 3 away, 4 extended
// away, 5 do not disturb, 6 invisible.
class UserStatusPort {
 public:
  virtual ~UserStatusPort() = default;
  virtual int StatusCode() const = 0;
  virtual QString StatusText() const = 0;
  // Refreshes the status button, tray icon and hint, and caption (waiting events make the tray
  // blink instead).
  virtual void ShowStatus() = 0;
  // A presence to one entity: to jid as given when fullJid, else to its bare form. showCode is a
  // status code whose show is sent with an available presence (0 or 1: none).
  virtual void SendDirectedPresence(const QString& jid, bool fullJid, PresenceKind kind, const QString& status,
                                    int showCode) = 0;
  // The user disconnects: the status becomes offline, announced with an unavailable presence.
  virtual void GoOffline(bool announce) = 0;
  // The contact menu's "Status Message": a window with the roster contact's status text.
  virtual void ShowContactStatusMessage(const QString& jid) = 0;
};

}  // namespace kestrum
