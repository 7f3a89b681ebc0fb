/*
 * Turns incoming stanzas into queued events and answers subscription requests. Message puts each
 * message through a fixed order of checks before queuing either a system notice or a message
 * event. Presence maps subscription presences to notices, or to a request event that is approved
 * at once, auto-accepted or left waiting. Accept, AcceptFromWindow and Deny answer request events
 * and mark them completed in the queue. RosterExchange, SubscriptionRequest and Disconnected share
 * exchangeList_ and connection_: confirmed contacts get their first request approved unasked, and
 * a disconnect clears the list and voids pending confirmations.
 */
#include "events/IncomingTraffic.h"

#include "core/Localization.h"
#include "core/Settings.h"
#include "events/ContactJID.h"
#include "events/KestrumEvents.h"
#include "events/MessageError.h"
#include "events/XmlAttribute.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "tlb/XML.h"

namespace kestrum {

namespace {

// The elements named name in namespace ns among the children of element.
std::vector<kapi::ComPtr<IXMLElement>> Children(IXMLElement* element, const char16_t* name, const char16_t* ns) {
  std::vector<kapi::ComPtr<IXMLElement>> found;
  // A null element or one without children gives an empty list. A failing lookup throws through
  // Check.
  if (!element) return found;
  auto children = kapi::ReadRef(element, &IXMLElement::get_Children);
  if (!children) return found;
  kapi::ComPtr<IXMLElementList> matches;
  kapi::Check(children->GetElementsByName(kapi::BStr(name).Get(), kapi::BStr(ns).Get(), matches.Out()));
  // A null match list counts as zero matches.
  const std::int32_t count = matches ? kapi::ReadValue(matches.Get(), &IXMLElementList::get_Count) : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    kapi::ComPtr<IXMLElement> item;
    kapi::Check(matches->get_Items(i, item.Out()));
    found.push_back(item);
  }
  return found;
}

}  // namespace

IncomingTraffic::IncomingTraffic(TKestrumEvent::Environment env, EventQueue& queue, ContactListsPort& lists,
                                 RosterExchangeConfirmation* exchange)
    : env_(std::move(env)), queue_(queue), lists_(lists), exchange_(exchange) {}

bool IncomingTraffic::IsServer(const QString& jid) const {
  const QString server = ServerJID(env_->engine);
  // Only the bare part is compared, ignoring case, so "Host.org/res" matches a server JID of
  // "host.org". With no server JID, no sender counts as the server.
  return !server.isEmpty() && BareJID(jid).compare(server, Qt::CaseInsensitive) == 0;
}

bool IncomingTraffic::OnRoster(const QString& jid) const {
  auto item = FindRosterItem(env_->engine, env_->services, jid);
  // A temporary item, which stands for someone not in the list, does not count as on the roster.
  return item && kapi::ReadValue(item.Get(), &IJabberRosterItem::get_ItemType) != ritTemp;
}

void IncomingTraffic::Message(IJabberMessage* message) {
  auto from = kapi::ReadRef(static_cast<IJabberPacket*>(message), &IJabberPacket::get_FromJID);
  const QString sender = FullJID(from.Get());
  // Ignored senders are dropped before every other check, bounced errors included.
  if (IsIgnored(*env_->settings, sender)) return;
  // A message of ours that came back is no new message: its chat says it was not delivered.
  if (IsErrorMessage(message)) {
    if (env_->messageWindows) env_->messageWindows->ShowNotDelivered(message);
    return;
  }
  // Suggestions are handled before the group-chat and type checks, and the message is still
  // processed afterwards.
  RosterExchange(message, sender);
  if (GroupChatInvitationOpened(message)) return;
  JabberMessageType type = kapi::ReadValue(message, &IJabberMessage::get_MessageType);
  if (type == mtGroupChat) return;
  // Forced style rewrites normal and chat messages on the message itself, so every later step and
  // the event see the chosen type. Headlines keep their own type.
  if (env_->settings->forceMsgStyle && (type == mtNormal || type == mtChat)) {
    type = env_->settings->forceDiscreet ? mtNormal : mtChat;
    kapi::Check(message->put_MessageType(type));
  }
  const bool asksEvents = !kapi::Read(message, &IJabberMessage::get_EventsID).empty();
  // A chat message, or any message asking for events, goes first to an open chat window. If that
  // window takes it, no event is queued.
  if ((type == mtChat || asksEvents) && OpenChatWindowTook(message)) return;
  // A message without a body queues nothing.
  if (kapi::Read(message, &IJabberMessage::get_Body).empty()) return;
  const bool fromServer = IsServer(sender);
  // A sender that is neither the server nor on the roster is added to the not-in-list group before
  // the event is queued.
  if (!fromServer && !OnRoster(sender)) lists_.AddNotInList(BareJID(sender));
  if (fromServer) {
    QueueNotice(QStringLiteral("Kestrum.SysMessage"), from.Get(), message);
    return;
  }
  QueueMessageEvent(message);
}

void IncomingTraffic::QueueMessageEvent(IJabberMessage* message) {
  const JabberMessageType type = kapi::ReadValue(message, &IJabberMessage::get_MessageType);
  // Chat maps to ChatMsg, headline to Headline, and any other type to Message.
  const QString typeId = type == mtChat       ? QStringLiteral("Kestrum.ChatMsg")
                         : type == mtHeadline ? QStringLiteral("Kestrum.Headline")
                                              : QStringLiteral("Kestrum.Message");
  auto event = MakeKestrumEvent(env_, typeId);
  auto from = kapi::ReadRef(static_cast<IJabberPacket*>(message), &IJabberPacket::get_FromJID);
  event->SetSender(from.Get());
  event->SetMessage(message);
  kapi::Check(event->OnQueue());
  // A headline, or an event that OnQueue did not leave queued, stops here. Waiting indications and
  // the popup the settings ask for apply only to queued events.
  if (type == mtHeadline || !queue_.Contains(event.Get())) return;
  if (type == mtNormal && env_->windows) env_->windows->UpdateWaitingIndications();
  if ((type == mtChat && env_->settings->popupChat) || (type == mtNormal && env_->settings->popupMsg))
    queue_.Open(event.Get());
}

bool IncomingTraffic::OpenChatWindowTook(IJabberMessage* message) const {
  return env_->messageWindows && env_->messageWindows->ShowInOpenChat(message);
}

kapi::ComPtr<IJabberMessage> IncomingTraffic::NewMessage(IJID* from, const QString& body) const {
  kapi::ComPtr<IUnknown> object;
  // Builds a message through the services object for notices that have no message of their own. A
  // created object without IJabberMessage throws.
  kapi::Check(
      env_->services->CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.Message")).Get(), object.Out()));
  auto message = object.As<IJabberMessage>();
  if (!message) throw kapi::Error("Could not create a message");
  kapi::Check(message->put_FromJID(from));
  kapi::Write(message.Get(), &IJabberMessage::put_Body, kapi::View(body));
  return message;
}

void IncomingTraffic::QueueNotice(const QString& typeId, IJID* from, IJabberMessage* message) {
  auto event = MakeKestrumEvent(env_, typeId);
  event->SetSender(from);
  event->SetMessage(message);
  kapi::Check(event->OnQueue());
}

void IncomingTraffic::Presence(IJabberPresence* presence) {
  const JabberPresenceType type = kapi::ReadValue(presence, &IJabberPresence::get_PresType);
  auto from = kapi::ReadRef(static_cast<IJabberPacket*>(presence), &IJabberPacket::get_FromJID);
  // A presence without a sender is ignored.
  if (!from) return;
  const QString bare = BareJID(from.Get());
  // Only the four subscription types act. Each notice carries a new message whose localized body
  // names the bare JID.
  switch (type) {
    case presSubscribe:
      SubscriptionRequest(presence, from.Get());
      break;
    case presUnsubscribe:
      QueueNotice(QStringLiteral("Kestrum.SysMessage"), from.Get(),
                  NewMessage(from.Get(), LocalizedFormat(QStringLiteral("SRemovedYou"), {bare})).Get());
      break;
    case presSubscribed:
      QueueNotice(QStringLiteral("Kestrum.SubApproved"), from.Get(),
                  NewMessage(from.Get(), LocalizedFormat(QStringLiteral("SSubscriptionApproved"), {bare})).Get());
      break;
    case presUnsubscribed:
      QueueNotice(QStringLiteral("Kestrum.SubDenied"), from.Get(),
                  NewMessage(from.Get(), LocalizedFormat(QStringLiteral("SSubscriptionDenied"), {bare})).Get());
      break;
    default:
      break;
  }
}

void IncomingTraffic::SubscriptionRequest(IJabberPresence* presence, IJID* from) {
  const QString full = FullJID(from);
  // A service (no user part) is approved at once, without an event.
  if (kapi::Read(from, &IJID::get_Username).empty()) {
    Send(full, true, PresenceKind::Subscribed);
    return;
  }
  auto event = MakeKestrumEvent(env_, QStringLiteral("Kestrum.AuthRequest"));
  event->SetSender(from);
  const auto request = NewMessage(from, QString::fromStdU16String(kapi::Read(presence, &IJabberPresence::get_Status)));
  event->SetMessage(request.Get());
  const QString bare = BareJID(full);
  // With auto-accept the request is never queued. Accept still reports it as completed to the
  // queue.
  if (env_->settings->autoAcceptSub) {
    Accept(event.Get());
    return;
  }
  // Only the first matching entry is consumed.
  for (qsizetype i = 0; i < exchangeList_.size(); ++i) {
    if (SameContact(exchangeList_[i], bare)) {
      // Approved unasked once only: a second request waits for the user.
      exchangeList_.removeAt(i);
      Accept(event.Get());
      return;
    }
  }
  // Otherwise the request waits in the queue for the user.
  kapi::Check(event->OnQueue());
}

void IncomingTraffic::Send(const QString& jid, bool fullJid, PresenceKind kind, const QString& status) {
  // Without a status port nothing is sent, silently.
  if (env_->status) env_->status->SendDirectedPresence(jid, fullJid, kind, status, 0);
}

void IncomingTraffic::AddToRoster(const QString& jid, const QString& name, const QString& group) {
  auto roster = kapi::ReadRef(env_->engine, &IStanzer::get_Roster);
  if (!roster) throw kapi::Error("The engine has no roster");
  auto item = FindRosterItem(env_->engine, env_->services, jid);
  // A temporary item stands for someone not in the list: it becomes a real one.
  if (item && kapi::ReadValue(item.Get(), &IJabberRosterItem::get_ItemType) != ritTemp) return;
  // Otherwise a new item is added. Type, JID, name and group are written first, then Update
  // commits them.
  if (!item) kapi::Check(roster->Add(item.Out()));
  kapi::Check(item->put_ItemType(ritNormal));
  kapi::Check(item->put_JID(MakeJID(env_->services, jid).Get()));
  kapi::Write(static_cast<IJabberObject*>(item.Get()), &IJabberObject::put_Name, kapi::View(name));
  kapi::Write(item.Get(), &IJabberRosterItem::put_Group, kapi::View(group));
  kapi::Check(item->Update());
}

void IncomingTraffic::Accept(IKAPIEvent* request) {
  // Approves the bare JID, adds it in the default group, then asks for the contact's presence in
  // return, and only then completes the event.
  const QString bare = BareJID(EventSender(request));
  Send(bare, false, PresenceKind::Subscribed);
  AddToRoster(bare, bare, LocalizedText(QStringLiteral("SNoGroup")));
  Send(bare, false, PresenceKind::Subscribe, LocalizedText(QStringLiteral("SNormalSubReqMsg")));
  queue_.Completed(request);
}

void IncomingTraffic::AcceptFromWindow(IKAPIEvent* request, bool addToRoster, const QString& group) {
  const QString full = EventSender(request);
  const QString bare = BareJID(full);
  Send(bare, false, PresenceKind::Subscribed);
  if (addToRoster) {
    AddToRoster(bare, bare, group.isEmpty() ? LocalizedText(QStringLiteral("SNoGroup")) : group);
    // Unlike Accept, the return request goes to the full JID, and only when the contact is added.
    Send(full, true, PresenceKind::Subscribe, LocalizedText(QStringLiteral("SNormalSubReqMsg")));
  }
  queue_.Completed(request);
}

void IncomingTraffic::Deny(IKAPIEvent* request) {
  // Denial answers the bare JID and leaves the roster untouched.
  Send(BareJID(EventSender(request)), false, PresenceKind::Unsubscribed);
  queue_.Completed(request);
}

void IncomingTraffic::Disconnected(bool) {
  exchangeList_.clear();
  // Bumping the counter makes callbacks created before the disconnect drop their answers.
  ++connection_;
}

// Suggestions are trusted only from the user's own server or a contact on the roster, and
// nothing is added before the user confirms it.
void IncomingTraffic::RosterExchange(IJabberMessage* message, const QString& sender) {
  auto xml = kapi::ReadRef(static_cast<IJabberPacket*>(message), &IJabberPacket::get_XML);
  const auto exchanges = Children(xml.Get(), u"x", u"jabber:x:roster");
  // Only the first exchange element is read. Without a confirmation port, nothing happens.
  if (exchanges.empty() || !exchange_) return;
  if (!IsServer(sender) && !OnRoster(sender)) return;
  std::vector<RosterSuggestion> suggestions;
  for (const auto& item : Children(exchanges.front().Get(), u"item", u"")) {
    const QString jid = BareJID(XmlAttribute(item.Get(), u"jid"));
    // Items without a jid, or already on the roster, are skipped. A missing name falls back to the
    // JID.
    if (jid.isEmpty() || OnRoster(jid)) continue;
    const QString name = XmlAttribute(item.Get(), u"name");
    suggestions.push_back({jid, name.isEmpty() ? jid : name});
  }
  if (suggestions.empty()) return;
  exchange_->Confirm(sender, suggestions,
                     [this, connection = connection_](const std::vector<RosterSuggestion>& confirmed) {
                       if (connection == connection_) AddConfirmed(confirmed);
                     });
}

void IncomingTraffic::AddConfirmed(const std::vector<RosterSuggestion>& confirmed) {
  for (const auto& item : confirmed) {
    AddToRoster(item.jid, item.name, LocalizedText(QStringLiteral("SNoGroup")));
    // Each JID is recorded once, compared ignoring case, so that SubscriptionRequest later
    // approves its first request unasked.
    if (!exchangeList_.contains(item.jid, Qt::CaseInsensitive)) exchangeList_ << item.jid;
    Send(item.jid, false, PresenceKind::Subscribe, LocalizedText(QStringLiteral("SNormalSubReqMsg")));
  }
}

}  // namespace kestrum
