/*
 * Builds what a reading window shows and carries out its buttons. Content gathers the sender, the
 * roster name and status, the time, and the body or XHTML into a ReadWindowContent for the view.
 * Shown pushes that content, refreshes Read Next and answers a request for a displayed notice.
 * Reply, Read Next and closing work through the queue and services held in the ports, and Closed
 * completes the event once. The subscription variant reuses all of this, rewrites the content for
 * a request and answers it once through SubscriptionAnswers.
 */
#include "eventwindows/ReadWindowController.h"

#include <QSet>

#include "core/Localization.h"
#include "core/Settings.h"
#include "events/ContactJID.h"
#include "events/EventQueue.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

namespace {

const QColor kGreen{0x00, 0x80, 0x00};
const QColor kRed{0xFF, 0x00, 0x00};
const QColor kBlue{0x00, 0x00, 0xFF};

// Looks up a fixed key in the localized texts; the key is read as Latin-1.
QString Text(const char* key) { return LocalizedText(QString::fromLatin1(key)); }

QString ItemName(IJabberRosterItem* item, const QString& fallback) {
  if (!item) return fallback;
  const QString name =
      QString::fromStdU16String(kapi::Read(static_cast<IJabberObject*>(item), &IJabberObject::get_Name));
  // A roster item with an empty name also falls back, so the name is never blank unless the
  // fallback is.
  return name.isEmpty() ? fallback : name;
}

// The contact's state as the read window's Status panel shows it.
std::pair<QString, QColor> ContactStatus(IJabberRosterItem* item) {
  if (!item) return {Text("SStatusUnknown"), kRed};
  // A temporary item means the contact is not in the list, and that is reported before presence is
  // looked at.
  if (kapi::ReadValue(item, &IJabberRosterItem::get_ItemType) == ritTemp) return {Text("SStatusNotInList"), kBlue};
  auto presence = kapi::ReadRef(item, &IJabberRosterItem::get_Presence);
  // No presence, or an unavailable one, shows as unavailable. Otherwise the show type picks the
  // text, with plain online as the default.
  if (!presence || kapi::ReadValue(presence.Get(), &IJabberPresence::get_PresType) == presUnavailable)
    return {Text("SUnavailable"), kRed};
  switch (kapi::ReadValue(presence.Get(), &IJabberPresence::get_ShowType)) {
    case stChat:
      return {Text("SFreeForChat"), kGreen};
    case stAway:
      return {Text("SAway"), kRed};
    case stExAway:
      return {Text("SExAway"), kRed};
    case stDND:
      return {Text("SDND"), kRed};
    default:
      return {Text("SStatusOnline"), kGreen};
  }
}

}  // namespace

ReadWindowController::ReadWindowController(ReadWindowView& view, EventWindowPorts ports, kapi::ComPtr<IKAPIEvent> event,
                                           kapi::ComPtr<IJabberMessage> message, kapi::ComPtr<IJabberRosterItem> item,
                                           bool systemMode, QObject* parent)
    : QObject(parent),
      view_(view),
      ports_(std::move(ports)),
      event_(std::move(event)),
      message_(std::move(message)),
      item_(std::move(item)),
      systemMode_(systemMode) {}

ReadWindowController::~ReadWindowController() = default;

QString ReadWindowController::TypeID() const { return event_ ? EventTypeID(event_.Get()) : QString(); }

QString ReadWindowController::SenderText() const {
  // The message's From JID wins when it is present and not empty. Otherwise the event's sender is
  // used, and with neither the text is empty.
  if (message_)
    if (auto from = kapi::ReadRef(static_cast<IJabberPacket*>(message_.Get()), &IJabberPacket::get_FromJID);
        from && !FullJID(from.Get()).isEmpty())
      return FullJID(from.Get());
  return event_ ? EventSender(event_.Get()) : QString();
}

QString ReadWindowController::ContactJID() const { return SenderText(); }

QString ReadWindowController::Body() const {
  return message_ ? QString::fromStdU16String(kapi::Read(message_.Get(), &IJabberMessage::get_Body)) : QString();
}

ReadWindowContent ReadWindowController::Content() const {
  ReadWindowContent c;
  const QString jid = SenderText();
  c.name = ItemName(item_.Get(), BareJID(jid));
  c.jid = jid;
  // System mode replaces the "message from" caption. That caption otherwise names the roster name,
  // or the bare JID when there is none.
  c.caption = systemMode_ ? Text("SSystemMessage") : LocalizedFormat(QStringLiteral("SMessageFrom"), {c.name});
  // The time is when the window is built, not when the message arrived; the ports' clock lets
  // tests fix it.
  const QDateTime now = ports_.now();
  c.time = now.toString(QStringLiteral("H:mm"));
  c.date = now.toString(QStringLiteral("d/M/yyyy"));
  std::tie(c.status, c.statusColour) = ContactStatus(item_.Get());
  c.body = Body();
  // XHTML is read only when the user accepts formatted messages. When it stays empty, the view
  // shows the plain body.
  if (message_ && !ports_.settings.receivePlainTextOnly)
    c.xhtml = QString::fromStdU16String(kapi::Read(message_.Get(), &IJabberMessage::get_XHTML));
  auto parsed = MakeJID(ports_.services, jid);
  // A JID with no user part is treated as a server: the status turns green and Reply is off.
  if (kapi::Read(parsed.Get(), &IJID::get_Username).empty()) {
    c.status = Text("SServer");
    c.statusColour = kGreen;
    c.replyEnabled = false;
  }
  return c;
}

void ReadWindowController::Shown() {
  view_.ShowContent(Content());
  UpdateReadNext();
  SendDisplayedNotice();
}

void ReadWindowController::SendDisplayedNotice() {
  // A notice goes out only when the message carries the request for the displayed event.
  if (!message_ || !(kapi::ReadValue(message_.Get(), &IJabberMessage::get_Events) & jmeDisplayed)) return;
  kapi::ComPtr<IUnknown> object;
  kapi::Check(
      ports_.services->CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.Message")).Get(), object.Out()));
  auto notice = object.As<IJabberMessage>();
  // If the created object is not a message, no notice is sent.
  if (!notice) return;
  kapi::Check(notice->put_ToJID(MakeJID(ports_.services, SenderText()).Get()));
  // The engine's own JID becomes the sender only when it has one. The notice refers to the
  // original message by its packet ID.
  if (auto own = kapi::ReadRef(static_cast<IJabberObject*>(ports_.engine), &IJabberObject::get_JID))
    kapi::Check(notice->put_FromJID(own.Get()));
  kapi::Write(notice.Get(), &IJabberMessage::put_EventsID,
              kapi::Read(static_cast<IJabberPacket*>(message_.Get()), &IJabberPacket::get_PacketID));
  kapi::Check(notice->put_Events(jmeDisplayed));
  kapi::Check(ports_.engine->SendPacket(notice.Get()));
}

void ReadWindowController::UpdateReadNext() {
  const QString jid = SenderText();
  // Only waiting plain messages from the same full JID count, and an empty sender never shows the
  // button.
  view_.SetReadNextVisible(!jid.isEmpty() && ports_.queue.CountWaitingFrom(jid, QStringLiteral("Kestrum.Message")) > 0);
}

void ReadWindowController::Reply() {
  const QString jid = BareJID(SenderText());
  // Reply goes to the bare JID, so the answer is not tied to one resource. The window closes
  // before the new message is started.
  view_.CloseWindow();
  ports_.queue.SendEvent(QStringLiteral("Kestrum.Message"), jid);
}

void ReadWindowController::ReadNext() {
  const QString jid = SenderText();
  view_.CloseWindow();
  // Takes the first waiting message from the same sender and opens it through the queue, if there
  // is one.
  if (auto next = ports_.queue.FirstFrom(jid, QStringLiteral("Kestrum.Message"))) ports_.queue.Open(next.Get());
}

void ReadWindowController::Closed() {
  // The closed_ flag keeps a second close signal from completing the event twice.
  if (closed_) return;
  closed_ = true;
  // A window closing as the program ends may find the queue gone; nothing is left to complete.
  if (event_) ports_.services->EventCompleted(event_.Get());
}

SubscriptionWindowController::SubscriptionWindowController(SubscriptionWindowView& view, EventWindowPorts ports,
                                                           SubscriptionAnswers& answers, kapi::ComPtr<IKAPIEvent> event,
                                                           kapi::ComPtr<IJabberMessage> request,
                                                           kapi::ComPtr<IJabberRosterItem> item, QObject* parent)
    : ReadWindowController(view, std::move(ports), std::move(event), std::move(request), std::move(item), false,
                           parent),
      subscriptionView_(view),
      answers_(answers) {}

void SubscriptionWindowController::Prepare() {
  // The groups of the contact list, "no group" first.
  QStringList groups{LocalizedText(QStringLiteral("SNoGroup"))};
  if (auto roster = kapi::ReadRef(ports_.engine, &IStanzer::get_Roster)) {
    const std::int32_t count = kapi::ReadValue(roster.Get(), &IJabberRoster::get_Count);
    for (std::int32_t i = 0; i < count; ++i) {
      kapi::ComPtr<IJabberRosterItem> item;
      kapi::Check(roster->get_Items(i, item.Out()));
      const QString group =
          item ? QString::fromStdU16String(kapi::Read(item.Get(), &IJabberRosterItem::get_Group)) : QString();
      // Each group that is not empty appears once, in the order first met in the roster, after "no
      // group".
      if (!group.isEmpty() && !groups.contains(group)) groups << group;
    }
  }
  subscriptionView_.SetGroups(groups);
  // Only a normal roster item counts as listed. For a temporary or missing item the add option is
  // checked and enabled; otherwise it is unchecked and disabled.
  const bool listed = item_ && kapi::ReadValue(item_.Get(), &IJabberRosterItem::get_ItemType) == ritNormal;
  subscriptionView_.SetAddToList(!listed, !listed);
}

ReadWindowContent SubscriptionWindowController::Content() const {
  ReadWindowContent c = ReadWindowController::Content();
  const QString bare = BareJID(SenderText());
  // A request keeps the base content but changes it: the caption names the bare JID and is put
  // before the request text, XHTML is dropped, and the status shows unknown in red.
  c.caption = LocalizedFormat(QStringLiteral("SSubscriptionRequestFrom"), {bare});
  c.body = c.caption + u'\n' + Body();
  c.xhtml.clear();
  c.jid = bare;
  c.name = LocalizedText(QStringLiteral("SStatusUnknown"));
  c.status = c.name;
  c.statusColour = QColor(0xFF, 0x00, 0x00);
  return c;
}

void SubscriptionWindowController::Accept(bool addToList, const QString& group) {
  // answered_ makes Accept and Deny one-shot and mutually exclusive, so a double click cannot
  // answer twice.
  if (answered_) return;
  answered_ = true;
  answers_.AcceptFromWindow(Event(), addToList, group);
  view_.CloseWindow();
}

void SubscriptionWindowController::Deny() {
  if (answered_) return;
  answered_ = true;
  answers_.Deny(Event());
  view_.CloseWindow();
}

}  // namespace kestrum
