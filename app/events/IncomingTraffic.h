// What arrives for the user and becomes an event: incoming messages (ignore list, roster-item
// exchange, invitations and room messages, open chat windows, empty bodies, contacts not in the
// list, then the event by kind) and the subscription presences, with the answers to a request.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "events/EventQueue.h"
#include "events/TKestrumEvent.h"
#include "ports/ProgramPorts.h"

namespace kestrum {

class TSettings;

// One contact a roster-item exchange suggests.
struct RosterSuggestion {
  QString jid;
  QString name;
};

// Asks the user which suggested contacts to add; answers later with the confirmed ones.
class RosterExchangeConfirmation {
 public:
  virtual ~RosterExchangeConfirmation() = default;
  virtual void Confirm(const QString& from, const std::vector<RosterSuggestion>& suggestions,
                       std::function<void(std::vector<RosterSuggestion> confirmed)> done) = 0;
};

class IncomingTraffic final : public StanzaObserver, public SubscriptionAnswers {
 public:
  IncomingTraffic(TKestrumEvent::Environment env, EventQueue& queue, ContactListsPort& lists,
                  RosterExchangeConfirmation* exchange = nullptr);

  // StanzaObserver
  void Message(IJabberMessage* message) override;
  void Presence(IJabberPresence* presence) override;
  void Disconnected(bool lostByError) override;

  // SubscriptionAnswers
  void Accept(IKAPIEvent* request) override;
  void AcceptFromWindow(IKAPIEvent* request, bool addToRoster, const QString& group) override;
  void Deny(IKAPIEvent* request) override;

  // Contacts confirmed from a roster-item exchange whose first request is approved unasked.
  const QStringList& ExchangeList() const { return exchangeList_; }

 private:
  void RosterExchange(IJabberMessage* message, const QString& sender);
  void AddConfirmed(const std::vector<RosterSuggestion>& confirmed);
  // Group chat comes later: invitations open nothing and room messages are not taken here.
  bool GroupChatInvitationOpened(IJabberMessage*) { return false; }
  bool OpenChatWindowTook(IJabberMessage* message) const;
  void QueueMessageEvent(IJabberMessage* message);
  void QueueNotice(const QString& typeId, IJID* from, IJabberMessage* message);
  kapi::ComPtr<IJabberMessage> NewMessage(IJID* from, const QString& body) const;
  void SubscriptionRequest(IJabberPresence* presence, IJID* from);
  void AddToRoster(const QString& jid, const QString& name, const QString& group);
  void Send(const QString& jid, bool fullJid, PresenceKind kind, const QString& status = {});
  bool IsServer(const QString& jid) const;
  bool OnRoster(const QString& jid) const;

  TKestrumEvent::Environment env_;
  EventQueue& queue_;
  ContactListsPort& lists_;
  RosterExchangeConfirmation* exchange_;
  QStringList exchangeList_;
  // Answers of exchange windows from an earlier connection are dropped.
  int connection_ = 0;
};

}  // namespace kestrum
