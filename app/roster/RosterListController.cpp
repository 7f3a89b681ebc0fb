/*
 * Keeps two contact lists, the user's contacts and a system list of server, service, pending and
 * unlisted rows, in step with the engine's roster pushes and presences, and turns row clicks and
 * menu entries into roster sets and directed presences. The roster connect step empties both
 * lists; procedure completion adds the server row and arms a one-shot delay before online arrivals
 * are announced. Each announcement owns a timer that later greys its pop-up entry, and
 * disconnecting drops all timers and empties both lists. Roster edits go through SendItem, which
 * restores the local item afterwards so rows change only on the server's push.
 */
#include "roster/RosterListController.h"

#include <QMetaObject>
#include <QUrl>

#include <algorithm>

#include "accounts/ProfileRequest.h"
#include "contacts/ContactTreeModel.h"
#include "contacts/TContactListEx.h"
#include "core/Localization.h"
#include "core/Settings.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "kapi/Variant.h"
#include "looks/IconSetManager.h"
#include "ports/CreateByID.h"
#include "roster/RosterContactItem.h"

namespace kestrum {

namespace {

using namespace std::chrono_literals;

// Only the connect step with exactly this ID empties the lists.
const QString kRosterStep = QStringLiteral("Kestrum.Jabber.Roster");
// Group of the system list that holds the server row.
const QString kSystemGroup = QStringLiteral("System");
// Event type sent when the user clicks an online notice.
const QString kMessageType = QStringLiteral("Kestrum.Message");

QString Text(const char* key) { return LocalizedText(QString::fromLatin1(key)); }

// Menu texts that the language file may not translate yet.
QString MenuText(const char* key, const char* english) {
  return LocalizedText(QString::fromLatin1(key), QString::fromLatin1(english));
}

// Reads one string property of a roster item through the given getter and converts the UTF-16
// result.
QString Read(IJabberRosterItem* item, HRESULT (IJabberRosterItem::*getter)(BSTR*)) {
  return QString::fromStdU16String(kapi::Read(item, getter));
}

QString NameOf(IJabberRosterItem* item) {
  // The name lives on the object base, so the item is cast up before the getter runs.
  return QString::fromStdU16String(kapi::Read(static_cast<IJabberObject*>(item), &IJabberObject::get_Name));
}

kapi::ComPtr<IJID> JidOf(IJabberObject* object) { return kapi::ReadRef(object, &IJabberObject::get_JID); }

// True while the item's ask is exactly "subscribe", compared case-sensitively; such items are
// shown as pending.
bool Asking(IJabberRosterItem* item) { return Read(item, &IJabberRosterItem::get_Ask) == QLatin1String("subscribe"); }

bool HasHandler(IJabberObject* object, const char16_t* ns) {
  kapi::BStr name(ns);
  VARIANT_BOOL has = VARIANT_FALSE;
  // False both when the call fails and when the object reports no handler for the namespace.
  return SUCCEEDED(object->HasNSHandler(name.Get(), &has)) && has != VARIANT_FALSE;
}

// The text as the server will store it: through UTF-8 and back, so what the list shows is what
// comes back in the push.
QString RoundTrip(const QString& text) { return QString::fromUtf8(text.toUtf8()); }

}  // namespace

// One announced presence change: the pop-up entry greys out five seconds after it appeared.
struct RosterListController::NoticeTimer {
  // Bare address whose row blinks; also the key for the waiting-events check at expiry.
  QString bareJid;
  // May be empty; then only the blinking is handled at expiry.
  NotifyEntry entry;
  // Only online notices stop the row's blinking when they expire.
  bool online = false;
  // Owned by this notice; its timeout callback holds a raw pointer to the notice, so the notice
  // must outlive any pending timeout.
  std::unique_ptr<Timer> timer;
};

RosterListController::RosterListController(IKAPIServices* services, kapi::ComPtr<IStanzer> engine, Parts parts)
    : services_(services), engine_(std::move(engine)), parts_(parts) {
  // Thrown at construction, because every lookup reads the roster and the server through the
  // engine.
  if (!engine_) throw kapi::Error("The contact lists need the engine");
  // Both lists share the icon sets and route their item-info requests to UpdateItemInfo, which
  // picks each row's image on demand.
  for (TContactListEx* list : {&parts_.contacts, &parts_.system}) {
    list->SetIcons(&parts_.icons);
    connect(list, &TContactListEx::updateItemInfo, this, [this](TContactNodeData* node) { UpdateItemInfo(node); });
  }
}

RosterListController::~RosterListController() = default;

// ---------------------------------------------------------------------------------------------
// Lookups

kapi::ComPtr<IJabberRoster> RosterListController::Roster() const {
  return kapi::ReadRef(engine_.Get(), &IStanzer::get_Roster);
}

kapi::ComPtr<IJID> RosterListController::MakeJID(const QString& text) const {
  // Each call makes a fresh JID object, so callers never share one.
  auto jid = CreateByID<IJID>(services_, u"Kestrum.Jabber.JID");
  kapi::Write(jid.Get(), &IJID::Parse, kapi::View(text));
  return jid;
}

kapi::ComPtr<IJabberRosterItem> RosterListController::FindItem(const QString& jid) const {
  auto roster = Roster();
  // An empty address or a missing roster gives an empty result without asking the engine.
  if (!roster || jid.isEmpty()) return {};
  kapi::ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Find(MakeJID(jid).Get(), item.Out()));
  return item;
}

QString RosterListController::ServerJID() const {
  // The account's own address; its server part names the server row and the account's server.
  const auto own = JidOf(static_cast<IJabberObject*>(engine_.Get()));
  return own ? QString::fromStdU16String(kapi::Read(own.Get(), &IJID::get_Server)) : QString();
}

int RosterListController::Icon(const QString& iconId, const QString& jid) const {
  return parts_.icons.ImageIndex(iconId, jid);
}

int RosterListController::EventTypeIcon(const QString& typeId) const {
  kapi::ComPtr<IKAPIEventTypes> types;
  // Without an event-type list, the type ID is looked up as a plain icon ID instead.
  if (FAILED(services_->get_EventTypes(types.Out())) || !types) return Icon(typeId);
  kapi::Variant key{kapi::View(typeId)};
  kapi::ComPtr<IKAPIEventType> type;
  // An unregistered type falls back the same way, so a row still gets an image.
  if (FAILED(types->get_Item(key, type.Out())) || !type) return Icon(typeId);
  return static_cast<int>(kapi::ReadValue(type.Get(), &IKAPIEventType::get_Icon));
}

QString RosterListController::EventTypeName(const QString& typeId) const {
  kapi::ComPtr<IKAPIEventTypes> types;
  // Without an event-type list, or for an unregistered type, the type ID itself serves as the
  // name.
  if (FAILED(services_->get_EventTypes(types.Out())) || !types) return typeId;
  kapi::Variant key{kapi::View(typeId)};
  kapi::ComPtr<IKAPIEventType> type;
  if (FAILED(types->get_Item(key, type.Out())) || !type) return typeId;
  return QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_Name));
}

QString RosterListController::DisplayName(const QString& bareJid) const {
  // The account's server always reads as the localized server name, compared case-insensitively;
  // otherwise the roster name, otherwise the bare address unchanged.
  if (bareJid.compare(ServerJID(), Qt::CaseInsensitive) == 0) return Text("SServer");
  if (auto item = FindItem(bareJid)) return NameOf(item.Get());
  return bareJid;
}

QStringList RosterListController::ContactGroupNames() const { return parts_.contacts.GroupNames(); }

// A row keeps showing the roster's own item, also when a push brought a new object for it.
void RosterListController::Bind(TContactListEx& list, const QString& bareJid, IJabberRosterItem* item) {
  TContactNodeData* node = list.FindContact(bareJid);
  // Nothing to do when the row is missing or already wraps this very object; the check is by
  // pointer identity.
  if (node == nullptr || RosterItemOf(node->item.get()) == item) return;
  // The new wrapper replaces the row's item, and the model is told so views repaint it.
  node->item = std::make_shared<RosterContactItem>(kapi::ComPtr<IJabberRosterItem>(item));
  list.Model().Changed(node);
}

// ---------------------------------------------------------------------------------------------
// The engine's reports

void RosterListController::ConnectStepStart(const QString& stepId) {
  if (stepId != kRosterStep) return;
  // Emptied before the roster arrives, so the pushes that follow rebuild both lists from nothing.
  parts_.contacts.Reset();
  parts_.system.Reset();
}

void RosterListController::ProcedureComplete() {
  AddServerRow();
  // The hints setting is applied to both lists, but only the contacts list is refreshed.
  parts_.contacts.SetHintsEnabled(parts_.settings.enableHints);
  parts_.system.SetHintsEnabled(parts_.settings.enableHints);
  parts_.contacts.RefreshAll();
  // Announcements stay off for kAnnounceDelayMs after completion, so presences that arrive right
  // after login pop no notices; the one-shot timer then turns them on. Assigning a new timer
  // releases any earlier one.
  announce_ = false;
  announceTimer_ = parts_.timers.CreateTimer();
  announceTimer_->SetSingleShot(true);
  announceTimer_->onTimeout = [this] { announce_ = true; };
  announceTimer_->Start(std::chrono::milliseconds(kAnnounceDelayMs));
}

void RosterListController::Disconnected(bool) {
  // Announcing stays off until the next completion; releasing the announce timer and every notice
  // timer discards their pending timeouts.
  announce_ = false;
  announceTimer_.reset();
  noticeTimers_.clear();
  // Both lists are emptied, as at the roster step of the next connect.
  parts_.contacts.Reset();
  parts_.system.Reset();
}

void RosterListController::AddServerRow() {
  const QString server = ServerJID();
  auto roster = Roster();
  // Without the own server address or a roster, no server row is made.
  if (server.isEmpty() || !roster) return;
  kapi::ComPtr<IJabberRosterItem> item;
  // The server row is a new local roster item: the server's address, the server as sender on its
  // presence, a localized name and the external type, which Delete treats as a row the server
  // never knew.
  kapi::Check(roster->Add(item.Out()));
  auto jid = MakeJID(server);
  kapi::Check(item->put_JID(jid.Get()));
  if (auto presence = kapi::ReadRef(item.Get(), &IJabberRosterItem::get_Presence))
    kapi::Check(presence->put_FromJID(MakeJID(server).Get()));
  kapi::Write(static_cast<IJabberObject*>(item.Get()), &IJabberObject::put_Name, kapi::View(Text("SServer")));
  kapi::Check(item->put_ItemType(ritExternal));
  // Placed in the System group of the system list with the server icon.
  parts_.system.AddContact(kSystemGroup, std::make_shared<RosterContactItem>(item));
  parts_.system.SetContactImage(server, Icon(QStringLiteral("Kestrum.Icon.Server"), server));
}

void RosterListController::RosterItem(IJabberRosterItem* item) {
  if (!item) return;
  const auto jid = JidOf(item);
  const QString full = JidText(jid.Get());
  const QString bare = BareText(jid.Get());
  // A removal push takes the row out of both lists, whichever one held it.
  if (kapi::ReadValue(item, &IJabberRosterItem::get_Subscription) == subRemove) {
    parts_.contacts.RemoveContact(bare);
    parts_.system.RemoveContact(bare);
    return;
  }
  // Each call wraps the pushed object in a fresh row item.
  auto row = [item] { return std::make_shared<RosterContactItem>(kapi::ComPtr<IJabberRosterItem>(item)); };
  // An address without a user part is a service and lives in the services group of the system
  // list.
  if (!HasUserPart(jid.Get())) {
    // Only a service whose subtype is still empty is completed from the server's known children.
    if (Read(item, &IJabberObject::get_SubType).isEmpty()) {
      // What the server's services list knows of it; a service it does not list stays as it is
      // (asking the service itself needs the browse request, which is not built yet).
      if (auto server = kapi::ReadRef(engine_.Get(), &IStanzer::get_Server)) {
        if (auto children = kapi::ReadRef(server.Get(), &IJabberObject::get_Children)) {
          kapi::ComPtr<IJabberObject> known;
          if (SUCCEEDED(children->Find(jid.Get(), known.Out())) && known) {
            // The known object's data is copied onto the pushed item, then the address is set
            // again from the pushed full address so the item keeps its own.
            kapi::Check(known->AssignTo(item));
            kapi::Check(item->put_JID(MakeJID(full).Get()));
          }
        }
      }
    }
    const QString group = Text("SServices");
    // An existing row is rebound to the pushed object and moved into the group; a new row starts
    // with the offline service icon.
    if (parts_.system.HasContact(bare)) {
      Bind(parts_.system, bare, item);
      parts_.system.MoveContactToGroup(group, *row());
    } else {
      parts_.system.AddContact(group, row());
      parts_.system.SetContactImage(bare, Icon(QStringLiteral("Kestrum.Icon.ServiceOffline"), full));
    }
    return;
  }
  // Not awaiting a subscription answer: a regular contact, with an empty group shown under the
  // localized no-group name.
  if (!Asking(item)) {
    QString group = Read(item, &IJabberRosterItem::get_Group);
    if (group.isEmpty()) group = Text("SNoGroup");
    // Any pending row of the same address in the system list goes first, so the contact is shown
    // in one place.
    parts_.system.RemoveContact(bare);
    if (parts_.contacts.HasContact(bare)) {
      Bind(parts_.contacts, bare, item);
      parts_.contacts.MoveContactToGroup(group, *row());
    } else {
      parts_.contacts.AddContact(group, row());
      parts_.contacts.SetContactImage(bare, Icon(QStringLiteral("Kestrum.Icon.Offline"), full));
      // A new row picks up events that arrived before it existed; false leaves it alone when none
      // wait.
      ReapplyWaitingEvents(bare, false);
    }
    return;
  }
  // Awaiting an answer: the contact leaves the contacts list and shows in the pending group of the
  // system list with the pending icon.
  parts_.contacts.RemoveContact(bare);
  parts_.system.AddContact(Text("SPending"), row());
  Bind(parts_.system, bare, item);
  parts_.system.SetContactImage(bare, Icon(QStringLiteral("Kestrum.Icon.Pending"), full));
}

void RosterListController::Presence(IJabberPresence* presence) {
  if (!presence) return;
  const JabberPresenceType type = kapi::ReadValue(presence, &IJabberPresence::get_PresType);
  switch (type) {
    case presSubscribe:
    case presSubscribed:
    case presUnsubscribe:
    case presUnsubscribed:
      return;  // the subscription handling takes these
    default:
      break;
  }
  // The sender's address picks the row; a presence without a sender is ignored.
  const auto from = kapi::ReadRef(static_cast<IJabberPacket*>(presence), &IJabberPacket::get_FromJID);
  if (!from) return;
  const QString full = JidText(from.Get());
  const QString bare = BareText(from.Get());
  const bool user = HasUserPart(from.Get());
  TContactListEx& contacts = parts_.contacts;
  if (type == presAvailable) {
    const JabberShowType show = kapi::ReadValue(presence, &IJabberPresence::get_ShowType);
    // Plain availability, with no show value.
    if (show == stNone) {
      if (parts_.messageWindows) parts_.messageWindows->AddStatusLine(full, Text("SUserAvailable"));
      // Announces only for user contacts, only after the post-login delay and only when the row
      // was not online yet; the online flag is set below, so repeated available presences announce
      // once.
      if (announce_ && user && !contacts.IsOnline(bare)) AnnounceOnline(full, bare);
      // Users, and senders with no roster item, get the online icon in the contacts list; a
      // service in the roster instead gets its subtype's icon in the system list.
      const auto item = FindItem(full);
      if (user || !item)
        contacts.SetContactImage(bare, Icon(QStringLiteral("Kestrum.Icon.Online"), full));
      else
        parts_.system.SetContactImage(bare,
                                      parts_.icons.ServiceImageIndex(Read(item.Get(), &IJabberObject::get_SubType)));
    } else {
      // Any other show value gets the XA icon; example: stAway gives Away, stDND gives DND, an
      // unknown value gives XA.
      const char* icon = show == stChat   ? "Kestrum.Icon.Chat"
                         : show == stAway ? "Kestrum.Icon.Away"
                         : show == stDND  ? "Kestrum.Icon.DND"
                                          : "Kestrum.Icon.XA";
      contacts.SetContactImage(bare, Icon(QString::fromLatin1(icon), full));
    }
    // Set only after the announce check, which must read the earlier state.
    contacts.SetOnline(bare, true);
  } else {
    // Every such presence sounds, also from a contact that was offline already.
    if (user && parts_.playSound) parts_.playSound(QStringLiteral("Kestrum.Sound.ContactOffline"));
    // Only a row that was online announces, which is why this runs before the online flag is
    // cleared.
    if (contacts.IsOnline(bare)) AnnounceOffline(full, bare);
    contacts.SetContactImage(bare, Icon(QStringLiteral("Kestrum.Icon.Offline"), full));
    contacts.SetOnline(bare, false);
    if (parts_.messageWindows) parts_.messageWindows->AddStatusLine(full, Text("SUserGoneOffline"));
    // Services also get their offline image in the system list.
    if (!user) parts_.system.SetContactImage(bare, Icon(QStringLiteral("Kestrum.Icon.ServiceOffline"), full));
  }
  // Any error code of 1 or more overrides the image just set, in both lists.
  if (kapi::ReadValue(presence, &IJabberPresence::get_ErrorCode) >= 1) {
    const int error = Icon(QStringLiteral("Kestrum.Icon.PresenceError"), full);
    contacts.SetContactImage(bare, error);
    parts_.system.SetContactImage(bare, error);
  }
}

void RosterListController::AnnounceOnline(const QString& fullJid, const QString& bareJid) {
  // The text shows the display name; clicking the entry sends a message event to the full address
  // that came online.
  auto entry =
      parts_.notices.Add(LocalizedFormat(QStringLiteral("SContactOnline"), {DisplayName(bareJid)}), kNoticeProgress,
                         QStringLiteral("Kestrum.Icon.Online"), fullJid,
                         [this, fullJid](const NotifyEntry&) { parts_.events.SendEvent(kMessageType, fullJid); });
  // Its expiry greys the entry and, for online notices, stops the blinking started below unless
  // events wait.
  StartNoticeTimer(bareJid, entry, true);
  // The window pops up only when the user chose it for online contacts.
  if (parts_.settings.IsPopupEvent(QStringLiteral("%Contacts Online%")) && announce_) parts_.notices.PopUp();
  parts_.contacts.SetBlinking(bareJid, true);
  if (parts_.playSound) parts_.playSound(QStringLiteral("Kestrum.Sound.ContactOnline"));
}

void RosterListController::AnnounceOffline(const QString& fullJid, const QString& bareJid) {
  // A click only closes the window; the entry counts as one to act on until it greys out.
  auto entry =
      parts_.notices.Add(LocalizedFormat(QStringLiteral("SContactOffline"), {DisplayName(bareJid)}), kNoticeProgress,
                         QStringLiteral("Kestrum.Icon.Offline"), fullJid, [](const NotifyEntry&) {});
  // Unlike the online case, no blinking, no sound and no announce-delay check here; the caller
  // plays the offline sound.
  StartNoticeTimer(bareJid, entry, false);
  if (parts_.settings.IsPopupEvent(QStringLiteral("%Contacts Offline%"))) parts_.notices.PopUp();
}

void RosterListController::StartNoticeTimer(const QString& bareJid, NotifyEntry entry, bool online) {
  auto notice = std::make_unique<NoticeTimer>();
  notice->bareJid = bareJid;
  notice->entry = std::move(entry);
  notice->online = online;
  notice->timer = parts_.timers.CreateTimer();
  notice->timer->SetSingleShot(true);
  // The raw pointer stays valid because the notice stays in noticeTimers_ until its own expiry or
  // until Disconnected clears the list with its timer.
  NoticeTimer* raw = notice.get();
  notice->timer->onTimeout = [this, raw] { NoticeExpired(raw); };
  notice->timer->Start(std::chrono::milliseconds(kNoticeLifeMs));
  noticeTimers_.push_back(std::move(notice));
}

void RosterListController::NoticeExpired(NoticeTimer* notice) {
  // A contact with waiting events keeps blinking after the notice expires.
  if (notice->online && parts_.events.CountWaitingFrom(notice->bareJid, {}) == 0)
    parts_.contacts.SetBlinking(notice->bareJid, false);
  // A spent entry gets the spent colour and loses its click action, then the window redraws it.
  if (notice->entry) {
    notice->entry->colour = kNoticeSpent;
    notice->entry->clickAction = nullptr;
    parts_.notices.Update(notice->entry);
  }
  // Freed once its own timeout has returned.
  auto it = std::find_if(noticeTimers_.begin(), noticeTimers_.end(), [&](auto& t) { return t.get() == notice; });
  // A notice no longer in the list is left as it is.
  if (it == noticeTimers_.end()) return;
  // The notice and its running timer move into a shared pointer captured by a queued no-op call,
  // so they are destroyed on a later pass of the event loop, not inside this timeout.
  std::shared_ptr<NoticeTimer> done(std::move(*it));
  noticeTimers_.erase(it);
  QMetaObject::invokeMethod(
      this, [done] {}, Qt::QueuedConnection);
}

void RosterListController::UpdateItemInfo(TContactNodeData* node) {
  // Only contact rows backed by a roster item with a user part get an image here; services, other
  // rows and group headers keep theirs.
  if (node == nullptr || node->kind != NodeKind::Contact) return;
  IJabberRosterItem* item = RosterItemOf(node->item.get());
  if (!item) return;
  const auto jid = JidOf(item);
  if (!HasUserPart(jid.Get())) return;
  const QString full = JidText(jid.Get());
  QString icon = QStringLiteral("Kestrum.Icon.Offline");
  // The icon follows the item's stored presence: offline unless available, then by show value;
  // example: available with stDND gives DND, available with no show gives Online.
  if (auto presence = kapi::ReadRef(item, &IJabberRosterItem::get_Presence);
      presence && kapi::ReadValue(presence.Get(), &IJabberPresence::get_PresType) == presAvailable) {
    switch (kapi::ReadValue(presence.Get(), &IJabberPresence::get_ShowType)) {
      case stChat:
        icon = QStringLiteral("Kestrum.Icon.Chat");
        break;
      case stAway:
        icon = QStringLiteral("Kestrum.Icon.Away");
        break;
      case stExAway:
        icon = QStringLiteral("Kestrum.Icon.XA");
        break;
      case stDND:
        icon = QStringLiteral("Kestrum.Icon.DND");
        break;
      default:
        icon = QStringLiteral("Kestrum.Icon.Online");
    }
  }
  // A subscription of none overrides all of that with the pending icon.
  if (kapi::ReadValue(item, &IJabberRosterItem::get_Subscription) == subNone)
    icon = QStringLiteral("Kestrum.Icon.Pending");
  node->imageIndex = Icon(icon, full);
}

// ---------------------------------------------------------------------------------------------
// The event queue's side

void RosterListController::ShowEventQueued(const QString& jid, const QString& typeId) {
  const int icon = EventTypeIcon(typeId);
  // Set in both lists, since the sender's row may be in either.
  for (TContactListEx* list : {&parts_.contacts, &parts_.system}) {
    list->SetEventImage(jid, icon);
    list->SetBlinking(jid, true);
  }
}

void RosterListController::ReapplyWaitingEvents(const QString& jid, bool clearing) {
  const QString typeId = parts_.events.FirstWaitingTypeFrom(jid);
  // With no waiting event nothing changes unless clearing is asked.
  if (typeId.isEmpty() && !clearing) return;
  // -1 clears the event image and the blinking stops; example: after the last event from a contact
  // is opened, clearing=true removes both.
  const int icon = typeId.isEmpty() ? -1 : EventTypeIcon(typeId);
  for (TContactListEx* list : {&parts_.contacts, &parts_.system}) {
    list->SetEventImage(jid, icon);
    list->SetBlinking(jid, !typeId.isEmpty());
  }
}

void RosterListController::AddNotInList(const QString& jid) {
  auto roster = Roster();
  if (!roster) return;
  kapi::ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Add(item.Out()));
  // A temporary item, which Delete later removes only locally; it shows in the not-in-list group,
  // named by its bare address.
  kapi::Check(item->put_ItemType(ritTemp));
  auto address = MakeJID(jid);
  kapi::Check(item->put_JID(address.Get()));
  kapi::Write(static_cast<IJabberObject*>(item.Get()), &IJabberObject::put_Name,
              kapi::Read(address.Get(), &IJID::get_Base));
  // The sender on its presence is set to the same address, from a freshly parsed JID.
  if (auto presence = kapi::ReadRef(item.Get(), &IJabberRosterItem::get_Presence))
    kapi::Check(presence->put_FromJID(MakeJID(jid).Get()));
  parts_.system.AddContact(Text("SNotInList"), std::make_shared<RosterContactItem>(item));
  parts_.system.SetContactImage(jid, Icon(QStringLiteral("Kestrum.Icon.NotInList"), jid));
}

// ---------------------------------------------------------------------------------------------
// Selection

QString RosterListController::SelectedJID() const {
  for (TContactListEx* list : {&parts_.contacts, &parts_.system}) {
    // Only the list with keyboard focus counts; with neither focused the result is empty.
    if (!list->hasFocus()) continue;
    const auto item = list->FocusedItem();
    return item ? item->Jid() : QString();
  }
  return {};
}

IJabberRosterItem* RosterListController::FocusedItem() const {
  // The list with the focus first; a menu that took the focus leaves the current rows.
  for (bool needFocus : {true, false})
    for (TContactListEx* list : {&parts_.contacts, &parts_.system}) {
      if (needFocus && !list->hasFocus()) continue;
      // Rows of other kinds are skipped, so the unfocused pass may return a row from either list.
      if (IJabberRosterItem* item = RosterItemOf(list->FocusedItem().get())) return item;
    }
  return nullptr;
}

void RosterListController::PressedIn(TContactListEx& list) {
  // Pressing in one list clears the selection and the current row of the other, so afterwards at
  // most one list has a current row.
  TContactListEx& other = &list == &parts_.contacts ? parts_.system : parts_.contacts;
  other.selectionModel()->clearSelection();
  other.setCurrentIndex(QModelIndex());
}

// ---------------------------------------------------------------------------------------------
// Commands

void RosterListController::DoubleClicked(TContactNodeData* node) {
  // Only contact rows with an item act.
  if (node == nullptr || node->kind != NodeKind::Contact || !node->item) return;
  const QString jid = node->item->Jid();
  // Waiting events from the address open first; only without any does the default event go out,
  // and only to an address with a user part and when a default event is set.
  if (parts_.events.OpenFirstFrom(jid)) return;
  if (node->item->BareJid().contains(QLatin1Char('@')) && !parts_.settings.defaultEvent.isEmpty())
    parts_.events.SendEvent(parts_.settings.defaultEvent, jid);
}

// The roster set carries the change; the item itself keeps its values until the server's push
// brings them, so the lists never show what the server refused.
void RosterListController::SendItem(IJabberRosterItem* item, const std::function<void(IJabberRosterItem*)>& change) {
  // The current values are saved before change runs, to be put back afterwards.
  const QString name = NameOf(item);
  const QString group = Read(item, &IJabberRosterItem::get_Group);
  const QString ask = Read(item, &IJabberRosterItem::get_Ask);
  const JabberSubscriptionType subscription = kapi::ReadValue(item, &IJabberRosterItem::get_Subscription);
  change(item);
  // Restore puts the saved name, group, ask and subscription back when it leaves scope, after
  // Update has sent the changed values, and also when Update throws; it holds references to the
  // locals above, which outlive it.
  struct Restore {
    IJabberRosterItem* item;
    const QString &name, &group, &ask;
    JabberSubscriptionType subscription;
    ~Restore() {
      item->put_Name(kapi::ToBStr(name).Get());
      item->put_Group(kapi::ToBStr(group).Get());
      item->put_Ask(kapi::ToBStr(ask).Get());
      item->put_Subscription(subscription);
    }
  } restore{item, name, group, ask, subscription};
  kapi::Check(item->Update());
}

void RosterListController::Rename(TContactNodeData* node, const QString& text) {
  if (node == nullptr) return;
  // Passed through UTF-8 first so it matches what the server echoes back.
  const QString name = RoundTrip(text);
  // A group rename sends one roster set per item whose group equals the old caption exactly, then
  // renames the group in the contacts list at once rather than waiting for the pushes.
  if (node->kind == NodeKind::Group) {
    const QString old = node->caption;
    auto roster = Roster();
    if (!roster) return;
    const std::int32_t count = kapi::ReadValue(roster.Get(), &IJabberRoster::get_Count);
    for (std::int32_t i = 0; i < count; ++i) {
      kapi::ComPtr<IJabberRosterItem> item;
      kapi::Check(roster->get_Items(i, item.Out()));
      if (item && Read(item.Get(), &IJabberRosterItem::get_Group) == old)
        SendItem(item.Get(),
                 [&](IJabberRosterItem* it) { kapi::Write(it, &IJabberRosterItem::put_Group, kapi::View(name)); });
    }
    parts_.contacts.RenameGroup(old, name);
    return;
  }
  IJabberRosterItem* item = RosterItemOf(node->item.get());
  if (!item) return;
  // A contact rename sends only the new name; the row changes when the push arrives.
  SendItem(item, [&](IJabberRosterItem* it) {
    kapi::Write(static_cast<IJabberObject*>(it), &IJabberObject::put_Name, kapi::View(name));
  });
}

void RosterListController::MoveToGroup(IJabberRosterItem* item, const QString& group) {
  // A missing item or an empty group name does nothing.
  if (!item || group.isEmpty()) return;
  SendItem(item, [&](IJabberRosterItem* it) { kapi::Write(it, &IJabberRosterItem::put_Group, kapi::View(group)); });
}

void RosterListController::AskNewGroup(IJabberRosterItem* item) {
  if (!item) return;
  // Held so the item stays alive until the dialog answers later.
  kapi::ComPtr<IJabberRosterItem> held(item);
  parts_.dialogs.AskGroup(parts_.contacts.GroupNames(),
                          [this, held](const QString& group) { MoveToGroup(held.Get(), RoundTrip(group.trimmed())); });
}

void RosterListController::Delete(IJabberRosterItem* item) {
  if (!item) return;
  kapi::ComPtr<IJabberRosterItem> held(item);
  // The question names the item; nothing happens unless the answer is yes.
  parts_.dialogs.AskYesNo(LocalizedFormat(QStringLiteral("SConfirmDelete"), {NameOf(item)}), [this, held](bool yes) {
    if (!yes) return;
    const QString bare = BareText(JidOf(held.Get()).Get());
    // Any item type other than normal, such as the server row or a not-in-list row, counts as
    // unknown to the server.
    if (kapi::ReadValue(held.Get(), &IJabberRosterItem::get_ItemType) != ritNormal) {
      // Rows the server never knew: gone here only, and from the local roster, so the next
      // message from that sender counts as unlisted again.
      parts_.contacts.RemoveContact(bare);
      parts_.system.RemoveContact(bare);
      if (auto roster = Roster()) kapi::Check(roster->Remove(held.Get()));
      return;
    }
    // A normal item is removed by sending subscription remove with an empty ask; its rows go when
    // the removal push reaches RosterItem.
    SendItem(held.Get(), [](IJabberRosterItem* it) {
      kapi::Check(it->put_Subscription(subRemove));
      kapi::Write(it, &IJabberRosterItem::put_Ask, u"");
    });
  });
}

void RosterListController::Ignore(IJabberRosterItem* item) {
  if (!item) return;
  const QString bare = BareText(JidOf(item).Get());
  auto& list = parts_.settings.ignoreList;
  // Matched by bare address, case-insensitively; a duplicate only informs the user.
  const bool known = std::any_of(list.begin(), list.end(),
                                 [&](const TJIDEntry& e) { return e.jid.compare(bare, Qt::CaseInsensitive) == 0; });
  if (known) {
    parts_.dialogs.Inform(LocalizedFormat(QStringLiteral("SAlreadyOnIgnoreList"), {bare}));
    return;
  }
  // Stored with the item's current name.
  list.push_back(TJIDEntry{bare, NameOf(item)});
  parts_.dialogs.Inform(LocalizedFormat(QStringLiteral("SAddedToIgnoreList"), {bare}));
}

void RosterListController::OpenHomepage(const QString& jid) {
  auto request = kapi::Make<TProfileRequest>();
  request->SetPacketType(pktGet);
  // The profile is asked of the bare address, and the reply's URL is trimmed and parsed strictly.
  request->SetTo(BareOf(jid));
  request->onResult = [this](TInfoQuery& query) {
    const QUrl url(static_cast<TProfileRequest&>(query).URL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A peer's profile decides the address: only web pages open.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
      parts_.dialogs.OpenUrl(url.toString());
  };
  kapi::Check(engine_->SendPacket(request.Get()));
}

QString RosterListController::GatewayAddress(const QString& id, const QString& gatewayServer) {
  // No gateway leaves the id as it is; otherwise each @ becomes % and @gateway is appended, e.g.
  // a@b with gateway g gives a%b@g, and a with g gives a@g.
  if (gatewayServer.isEmpty()) return id;
  QString address = id;
  address.replace(QLatin1Char('@'), QLatin1Char('%'));
  return address + QLatin1Char('@') + gatewayServer;
}

void RosterListController::AddContact(const QString& id, const QString& gatewayServer, const QString& group,
                                      const QString& reason) {
  const QString address = GatewayAddress(id.trimmed(), gatewayServer);
  // The id is trimmed before the rewrite; an empty result adds nothing.
  if (address.isEmpty()) return;
  auto roster = Roster();
  if (!roster) return;
  kapi::ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Add(item.Out()));
  kapi::Check(item->put_JID(MakeJID(address).Get()));
  // The name starts as the address itself, passed through UTF-8 first.
  kapi::Write(static_cast<IJabberObject*>(item.Get()), &IJabberObject::put_Name, kapi::View(RoundTrip(address)));
  const QString chosen = group.isEmpty() ? Text("SNoGroup") : group;
  kapi::Write(item.Get(), &IJabberRosterItem::put_Group, kapi::View(chosen));
  // The roster set goes out first, then a subscribe presence carrying the reason as its status
  // text.
  kapi::Check(item->Update());
  parts_.status.SendDirectedPresence(address, false, PresenceKind::Subscribe, reason, 0);
}

std::vector<std::pair<QString, QString>> RosterListController::Gateways() const {
  std::vector<std::pair<QString, QString>> result;
  // Each child of the server object that handles the gateway namespace yields its full address and
  // subtype; no server object or no children gives an empty list.
  auto server = kapi::ReadRef(engine_.Get(), &IStanzer::get_Server);
  if (!server) return result;
  auto children = kapi::ReadRef(server.Get(), &IJabberObject::get_Children);
  if (!children) return result;
  const std::int32_t count = kapi::ReadValue(children.Get(), &IJabberObjectList::get_Count);
  for (std::int32_t i = 0; i < count; ++i) {
    kapi::ComPtr<IJabberObject> child;
    kapi::Check(children->get_Items(i, child.Out()));
    if (!child || !HasHandler(child.Get(), u"jabber:iq:gateway")) continue;
    result.emplace_back(JidText(JidOf(child.Get()).Get()),
                        QString::fromStdU16String(kapi::Read(child.Get(), &IJabberObject::get_SubType)));
  }
  return result;
}

std::vector<kapi::ComPtr<IJabberRosterItem>> RosterListController::PickableItems(bool onlyAvailable) const {
  std::vector<kapi::ComPtr<IJabberRosterItem>> result;
  auto roster = Roster();
  if (!roster) return result;
  const std::int32_t count = kapi::ReadValue(roster.Get(), &IJabberRoster::get_Count);
  for (std::int32_t i = 0; i < count; ++i) {
    kapi::ComPtr<IJabberRosterItem> item;
    kapi::Check(roster->get_Items(i, item.Out()));
    if (!item) continue;
    // With onlyAvailable, items without presence or with any presence type other than available
    // are left out.
    if (onlyAvailable) {
      auto presence = kapi::ReadRef(item.Get(), &IJabberRosterItem::get_Presence);
      if (!presence || kapi::ReadValue(presence.Get(), &IJabberPresence::get_PresType) != presAvailable) continue;
    }
    result.push_back(item);
  }
  return result;
}

void RosterListController::SendPresenceTo(IJabberRosterItem* item, PresenceKind kind, const QString& status,
                                          int showCode) {
  // Sent to the item's full address; a nil item gives empty text.
  parts_.status.SendDirectedPresence(ItemJidText(item), false, kind, status, showCode);
}

// ---------------------------------------------------------------------------------------------
// Menus

void RosterListController::AddSendEntries(MenuEntries& menu, IJabberRosterItem* item, const QString& jid) {
  (void)item;
  kapi::ComPtr<IKAPIEventTypes> types;
  // Without event types there is no send section at all, not even its separator.
  if (FAILED(services_->get_EventTypes(types.Out())) || !types) return;
  menu.push_back(MenuEntry::Separator(Text("SSendEvent")));
  const std::int32_t count = kapi::ReadValue(types.Get(), &IKAPIEventTypes::get_Count);
  for (std::int32_t i = 0; i < count; ++i) {
    kapi::ComPtr<IKAPIEventType> type;
    // Types are walked by integer index here, unlike the lookups by ID string above.
    kapi::Variant index{i};
    if (FAILED(types->get_Item(index, type.Out())) || !type) continue;
    // Only sendable types are listed; the one matching the default event is marked default.
    if (kapi::ReadValue(type.Get(), &IKAPIEventType::get_Sendable) == VARIANT_FALSE) continue;
    MenuEntry entry;
    const QString id = QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_ID));
    entry.text = QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_Name));
    entry.imageIndex = static_cast<int>(kapi::ReadValue(type.Get(), &IKAPIEventType::get_Icon));
    entry.isDefault = id == parts_.settings.defaultEvent;
    entry.run = [this, id, jid] { parts_.events.SendEvent(id, jid); };
    menu.push_back(std::move(entry));
  }
}

MenuEntry RosterListController::PresenceSubmenu(IJabberRosterItem* item, const QString& jid, bool asking) {
  // Held so the entries' actions keep the item alive after this returns.
  kapi::ComPtr<IJabberRosterItem> held(item);
  MenuEntry send;
  send.kind = MenuEntry::Kind::Submenu;
  send.text = Text("SSendPresence");
  send.iconId = QStringLiteral("Kestrum.Icon.Online");
  send.jid = jid;
  // Captures send and jid by reference, which is fine only because add runs inside this function;
  // the actions it builds capture by value.
  auto add = [&](const char* key, const char* icon, PresenceKind kind, bool current) {
    MenuEntry entry;
    entry.text = Text(key);
    if (icon) entry.iconId = QString::fromLatin1(icon);
    entry.jid = jid;
    entry.run = [this, held, kind, current] {
      // The status code is read when an entry is chosen, not when the menu is built.
      const int code = parts_.status.StatusCode();
      if (current) {
        // The user's own presence as it is now; offline sends unavailable.
        const PresenceKind now = code == 0   ? PresenceKind::Unavailable
                                 : code == 6 ? PresenceKind::Invisible
                                             : PresenceKind::Available;
        SendPresenceTo(held.Get(), now, parts_.status.StatusText(), code);
      } else if (kind == PresenceKind::Subscribe) {
        SendPresenceTo(held.Get(), kind, parts_.status.StatusText(), code);
      } else {
        SendPresenceTo(held.Get(), kind, {}, 0);
      }
    };
    send.children.push_back(std::move(entry));
  };
  add("SCurrentPresence", nullptr, PresenceKind::Available, true);
  add("SInvisible", "Kestrum.Icon.Invisible", PresenceKind::Invisible, false);
  send.children.push_back(MenuEntry::Separator());
  add("SSubscriptionApproval", "Kestrum.SubApproved", PresenceKind::Subscribed, false);
  add("SSubscriptionDenial", "Kestrum.SubDenied", PresenceKind::Unsubscribed, false);
  // The re-request entry is offered only while the item is awaiting an answer.
  if (asking) add("SRerequestAuth", "Kestrum.Icon.Pending", PresenceKind::Subscribe, false);
  return send;
}

MenuEntry RosterListController::MoveSubmenu(IJabberRosterItem* item) {
  kapi::ComPtr<IJabberRosterItem> held(item);
  MenuEntry move;
  move.kind = MenuEntry::Kind::Submenu;
  move.text = MenuText("SMoveToGroup", "Move to Group");
  move.imageIndex = 12;
  // One entry per group of the contacts list at the time the menu is built; each action moves to
  // the captured name.
  for (const QString& group : parts_.contacts.GroupNames()) {
    MenuEntry entry;
    entry.text = group;
    entry.run = [this, held, group] { MoveToGroup(held.Get(), group); };
    move.children.push_back(std::move(entry));
  }
  move.children.push_back(MenuEntry::Separator());
  MenuEntry fresh;
  fresh.text = MenuText("SNewGroup", "New Group...");
  fresh.run = [this, held] { AskNewGroup(held.Get()); };
  move.children.push_back(std::move(fresh));
  return move;
}

MenuEntry RosterListController::IconSetSubmenu(const QString& jid) {
  MenuEntry sets;
  sets.kind = MenuEntry::Kind::Submenu;
  sets.text = MenuText("SIconSetMenu", "Icon Set");
  // Entries come from the provider for this address; none, or no provider, leaves the submenu
  // disabled.
  if (iconSetEntries) sets.children = iconSetEntries(jid);
  sets.enabled = !sets.children.empty();
  return sets;
}

MenuEntries RosterListController::ContactMenu(IJabberRosterItem* item) {
  MenuEntries menu;
  if (!item) return menu;
  kapi::ComPtr<IJabberRosterItem> held(item);
  const auto jidObject = JidOf(item);
  const QString jid = JidText(jidObject.Get());
  const QString bare = BareText(jidObject.Get());
  const bool user = HasUserPart(jidObject.Get());
  auto action = [](const QString& text, std::function<void()> run, bool enabled = true) {
    MenuEntry entry;
    entry.text = text;
    entry.run = std::move(run);
    entry.enabled = enabled;
    return entry;
  };

  // Only addresses with a user part get the send section, the user info entries and the presence
  // and options sections.
  if (user) AddSendEntries(menu, item, jid);
  menu.push_back(
      MenuEntry::Separator(user ? MenuText("SUserInfo", "User Info") : MenuText("SServerInfo", "Server Info")));
  // The profile, history, local-time and server-info windows are not built yet: their
  // entries show, disabled.
  if (user) {
    menu.push_back(action(MenuText("SProfile", "Profile"), {}, false));
    menu.push_back(action(MenuText("SHomepage", "Homepage"), [this, jid] { OpenHomepage(jid); }));
    menu.push_back(action(MenuText("SHistory", "History"), {}, false));
    menu.push_back(action(MenuText("SStatusMessage", "Status Message"),
                          [this, bare] { parts_.status.ShowContactStatusMessage(bare); }));
  }
  menu.push_back(action(MenuText("SLocalTime", "Local Time"), {}, false));
  if (!user) menu.push_back(action(MenuText("SServerInfo", "Server Info"), {}, false));
  // Services that accept registration get log on and log off entries, sending available with the
  // current status or unavailable with none.
  if (HasHandler(item, u"jabber:iq:register")) {
    menu.push_back(action(MenuText("SLogonService", "Logon Service"), [this, held] {
      SendPresenceTo(held.Get(), PresenceKind::Available, parts_.status.StatusText(), parts_.status.StatusCode());
    }));
    menu.push_back(action(MenuText("SLogoffService", "Logoff Service"),
                          [this, held] { SendPresenceTo(held.Get(), PresenceKind::Unavailable, {}, 0); }));
    menu.push_back(MenuEntry::Separator());
    menu.push_back(IconSetSubmenu(jid));
  }
  if (user) {
    // A pending contact gets the re-request entry and no group move.
    const bool asking = Asking(item);
    menu.push_back(MenuEntry::Separator(Text("SPresence")));
    menu.push_back(PresenceSubmenu(item, jid, asking));
    menu.push_back(MenuEntry::Separator(MenuText("SOptions", "Options")));
    // Edits the row in the first list that has the bare address.
    menu.push_back(action(MenuText("SRename", "Rename"), [this, bare] {
      for (TContactListEx* list : {&parts_.contacts, &parts_.system})
        if (TContactNodeData* node = list->FindContact(bare)) {
          list->EditNode(node);
          return;
        }
    }));
    if (!asking) menu.push_back(MoveSubmenu(item));
    menu.push_back(IconSetSubmenu(jid));
    menu.push_back(action(MenuText("SIgnore", "Ignore"), [this, held] { Ignore(held.Get()); }));
  }
  // The account's own server gets no Delete entry, compared case-insensitively.
  if (bare.compare(ServerJID(), Qt::CaseInsensitive) != 0)
    menu.push_back(action(MenuText("SDelete", "Delete"), [this, held] { Delete(held.Get()); }));

  // With an event waiting from the bare address, an open entry goes first and becomes the only
  // default, e.g. the open text followed by the type's name, with the type's icon.
  const QString waiting = parts_.events.FirstWaitingTypeFrom(bare);
  if (!waiting.isEmpty()) {
    for (MenuEntry& entry : menu) entry.isDefault = false;
    MenuEntry open = action(Text("SOpenEvent") + QLatin1Char(' ') + EventTypeName(waiting),
                            [this, bare] { parts_.events.OpenFirstFrom(bare); });
    open.imageIndex = EventTypeIcon(waiting);
    open.isDefault = true;
    menu.insert(menu.begin(), std::move(open));
  }
  return menu;
}

MenuEntries RosterListController::GroupMenu(TContactListEx& list, TContactNodeData* group) {
  MenuEntries menu;
  MenuEntry rename;
  rename.text = MenuText("SRename", "Rename");
  // The row may be gone by the time the entry is chosen: found again by its name.
  const QString caption = group ? group->caption : QString();
  const bool online = group && group->online;
  // Captures the list by reference, so the list must outlive the menu.
  rename.run = [&list, caption, online] {
    // An online group is looked up under the online header when that header exists; otherwise
    // under the offline header.
    TContactNodeData* header = online && list.OnlineHeader() ? list.OnlineHeader() : list.OfflineHeader();
    if (TContactNodeData* row = list.FindChild(header, caption)) list.EditNode(row);
  };
  menu.push_back(std::move(rename));
  // Delete and Send Message To All are shown disabled.
  for (const auto& [key, english] :
       {std::pair{"SDelete", "Delete"}, std::pair{"SSendMessageToAll", "Send Message To All"}}) {
    MenuEntry entry;
    entry.text = MenuText(key, english);
    entry.enabled = false;
    menu.push_back(std::move(entry));
  }
  return menu;
}

}  // namespace kestrum
