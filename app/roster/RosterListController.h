// Keeps the main window's two contact lists (contacts, and the system list of the server,
// services, pending and unlisted contacts) in step with the engine's roster, with presences
// and with the events waiting in the queue. It announces contacts coming online or going
// offline (pop-up notices, sounds, blinking rows) only from ten seconds after the connect
// procedure completed, so the burst after login stays quiet, and it carries out the contact
// commands: double click, the menus, rename, move, delete, ignore, add. Every change of the
// roster goes to the server; the lists change when the server's push comes back.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "Kestrum_TLB.h"
#include "core/TimerFactory.h"
#include "plugins/ProgramSinks.h"
#include "ports/MessagePorts.h"
#include "ports/ProgramPorts.h"
#include "roster/RosterMenus.h"
#include "roster/RosterPorts.h"

namespace kestrum {

class TContactListEx;
class TIconSetManager;
class TSettings;
struct TContactNodeData;

class RosterListController final : public QObject,
                                   public StanzaObserver,
                                   public ContactListsPort,
                                   public SelectedContactSource {
 public:
  struct Parts {
    TContactListEx& contacts;
    TContactListEx& system;
    TSettings& settings;
    TimerFactory& timers;
    const TIconSetManager& icons;
    PresenceNoticeSink& notices;
    RosterDialogs& dialogs;
    EventQueueView& events;
    UserStatusPort& status;
    std::function<void(const QString& soundId)> playSound;
    // The chat windows that show when a contact comes and goes; none without them.
    MessageWindowsPort* messageWindows = nullptr;
  };

  static constexpr int kAnnounceDelayMs = 10000;
  static constexpr int kNoticeLifeMs = 5000;

  RosterListController(IKAPIServices* services, kapi::ComPtr<IStanzer> engine, Parts parts);
  ~RosterListController() override;

  // Entries of the icon-set submenu for a JID; the status piece's reusable builder plugs in
  // here. Unset, the submenu shows disabled.
  std::function<MenuEntries(const QString& jid)> iconSetEntries;

  // StanzaObserver
  void RosterItem(IJabberRosterItem* item) override;
  void Presence(IJabberPresence* presence) override;
  void ConnectStepStart(const QString& stepId) override;
  void ProcedureComplete() override;
  void Disconnected(bool lostByError) override;

  // ContactListsPort
  void ShowEventQueued(const QString& jid, const QString& typeId) override;
  void ReapplyWaitingEvents(const QString& jid, bool clearing) override;
  void AddNotInList(const QString& jid) override;

  // SelectedContactSource
  QString SelectedJID() const override;

  bool Announcing() const { return announce_; }
  // Pop-up entries of presence changes still within their five seconds.
  int LiveNoticeCount() const { return static_cast<int>(noticeTimers_.size()); }

  // A double click on a row of either list.
  void DoubleClicked(TContactNodeData* node);
  // The menus of a row, for the roster item behind it.
  MenuEntries ContactMenu(IJabberRosterItem* item);
  MenuEntries GroupMenu(TContactListEx& list, TContactNodeData* group);
  // The rows of whichever list has the focused contact.
  IJabberRosterItem* FocusedItem() const;

  // Contact commands.
  void Rename(TContactNodeData* node, const QString& text);
  void MoveToGroup(IJabberRosterItem* item, const QString& group);
  void AskNewGroup(IJabberRosterItem* item);
  void Delete(IJabberRosterItem* item);
  void Ignore(IJabberRosterItem* item);
  void OpenHomepage(const QString& jid);
  // "Add New Contact": gatewayServer empty for a plain Jabber contact.
  void AddContact(const QString& id, const QString& gatewayServer, const QString& group, const QString& reason);
  static QString GatewayAddress(const QString& id, const QString& gatewayServer);
  // Services of the server that offer a gateway: their JIDs and subtypes.
  std::vector<std::pair<QString, QString>> Gateways() const;
  // The roster items the contact picker offers.
  std::vector<kapi::ComPtr<IJabberRosterItem>> PickableItems(bool onlyAvailable) const;
  // A mouse press in one list leaves the other without a selected contact.
  void PressedIn(TContactListEx& list);

  QString DisplayName(const QString& bareJid) const;
  QStringList ContactGroupNames() const;

 private:
  struct NoticeTimer;

  kapi::ComPtr<IJabberRoster> Roster() const;
  kapi::ComPtr<IJID> MakeJID(const QString& text) const;
  kapi::ComPtr<IJabberRosterItem> FindItem(const QString& jid) const;
  QString ServerJID() const;
  int Icon(const QString& iconId, const QString& jid = {}) const;
  int EventTypeIcon(const QString& typeId) const;
  QString EventTypeName(const QString& typeId) const;
  void Bind(TContactListEx& list, const QString& bareJid, IJabberRosterItem* item);
  void AddServerRow();
  void AnnounceOnline(const QString& fullJid, const QString& bareJid);
  void AnnounceOffline(const QString& fullJid, const QString& bareJid);
  void StartNoticeTimer(const QString& bareJid, NotifyEntry entry, bool online);
  void NoticeExpired(NoticeTimer* timer);
  void UpdateItemInfo(TContactNodeData* node);
  void SendItem(IJabberRosterItem* item, const std::function<void(IJabberRosterItem*)>& change);
  void SendPresenceTo(IJabberRosterItem* item, PresenceKind kind, const QString& status, int showCode);
  void AddSendEntries(MenuEntries& menu, IJabberRosterItem* item, const QString& jid);
  MenuEntry PresenceSubmenu(IJabberRosterItem* item, const QString& jid, bool asking);
  MenuEntry MoveSubmenu(IJabberRosterItem* item);
  MenuEntry IconSetSubmenu(const QString& jid);

  IKAPIServices* services_;
  kapi::ComPtr<IStanzer> engine_;
  Parts parts_;
  bool announce_ = false;
  std::unique_ptr<Timer> announceTimer_;
  std::vector<std::unique_ptr<NoticeTimer>> noticeTimers_;
};

}  // namespace kestrum
