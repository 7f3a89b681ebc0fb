// The contact lists and their controller on the real engine: server text goes in through the
// engine's debug input, the text the engine would send is recorded, the windows, the event
// queue and the user's status are fakes, timers fire by hand.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

#include "contacts/TContactListEx.h"
#include "core/Settings.h"
#include "kapi/Kapi.h"
#include "looks/IconSetManager.h"
#include "plugins/KAPIServices.h"
#include "roster/RosterListController.h"
#include "support/FakeTimerFactory.h"
#include "support/program/ServicesEnvironment.h"

namespace kestrum::test {

class FakePresenceNotices final : public PresenceNoticeSink {
 public:
  struct Shown {
    NotifyEntry entry;
    QString iconId;
    QString jid;
  };
  std::vector<Shown> shown;
  int updates = 0;
  int popUps = 0;
  NotifyEntry Add(const QString& text, const QColor& colour, const QString& iconId, const QString& jid,
                  TNotifyItem::ClickAction click) override {
    auto entry = std::make_shared<TNotifyItem>();
    entry->text = text;
    entry->colour = colour;
    entry->clickAction = std::move(click);
    shown.push_back({entry, iconId, jid});
    return entry;
  }
  void Update(const NotifyEntry&) override { ++updates; }
  void PopUp() override { ++popUps; }
};

class FakeDialogs final : public RosterDialogs {
 public:
  bool answer = true;
  QStringList asked, informed, urls;
  QStringList offeredGroups;
  QString groupToChoose;
  void AskYesNo(const QString& text, std::function<void(bool)> reply) override {
    asked << text;
    reply(answer);
  }
  void Inform(const QString& text) override { informed << text; }
  void AskGroup(const QStringList& groups, std::function<void(const QString&)> done) override {
    offeredGroups = groups;
    if (!groupToChoose.isEmpty()) done(groupToChoose);
  }
  void OpenUrl(const QString& url) override { urls << url; }
};

class FakeEventQueue final : public EventQueueView {
 public:
  std::map<QString, QString> waiting;  // bare JID to type ID
  QStringList opened;
  std::vector<std::pair<QString, QString>> sent;  // type, JID
  bool HasWaiting() const override { return !waiting.empty(); }
  QString FirstWaitingTypeFrom(const QString& jid) const override {
    auto it = waiting.find(jid.section(QLatin1Char('/'), 0, 0).toLower());
    return it == waiting.end() ? QString() : it->second;
  }
  int CountWaitingFrom(const QString& jid, const QString&) const override {
    return FirstWaitingTypeFrom(jid).isEmpty() ? 0 : 1;
  }
  bool OpenFirstFrom(const QString& jid) override {
    if (FirstWaitingTypeFrom(jid).isEmpty()) return false;
    opened << jid;
    return true;
  }
  void SendEvent(const QString& typeId, const QString& jid) override { sent.emplace_back(typeId, jid); }
};

class FakeStatus final : public UserStatusPort {
 public:
  struct Directed {
    QString jid;
    PresenceKind kind;
    QString status;
    int showCode;
  };
  std::vector<Directed> directed;
  int code = 3;
  int StatusCode() const override { return code; }
  QString StatusText() const override { return QStringLiteral("lunch"); }
  void ShowStatus() override {}
  void SendDirectedPresence(const QString& jid, bool, PresenceKind kind, const QString& status, int show) override {
    directed.push_back({jid, kind, status, show});
  }
  void GoOffline(bool) override {}
  QStringList statusMessagesShown;
  void ShowContactStatusMessage(const QString& jid) override { statusMessagesShown << jid; }
};

// Records the status lines the contact lists give the chat windows.
class FakeMessageWindows final : public MessageWindowsPort {
 public:
  QStringList statusLines;  // "jid text"
  void OpenChat(IKAPIEvent*, IJabberMessage*, IJabberRosterItem*) override {}
  bool ShowInOpenChat(IJabberMessage*) override { return false; }
  void StartChat(const QString&) override {}
  void StartMessage(const QString&) override {}
  void AddStatusLine(const QString& jid, const QString& text) override { statusLines << jid + u' ' + text; }
  void ShowNotDelivered(IJabberMessage*) override {}
};

class RosterFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Server text into the engine; its notifications reach the controller.
  void Receive(const QString& text);
  void Push(const QString& itemXml);  // a roster push holding one item
  // Everything the engine would have sent since the last call.
  QString TakeSent();
  kapi::ComPtr<IJabberRosterItem> Item(const QString& jid);
  // The group row a contact sits under; empty when the list has no row for it.
  QString GroupOf(const TContactListEx& list, const QString& jid) const;
  int ImageOf(const TContactListEx& list, const QString& jid) const;
  int Icon(const char* id) const { return icons.ImageIndex(QString::fromLatin1(id)); }
  // Connects as far as the lists care: roster step, then the procedure completes.
  void LoggedIn();
  // The announce gate opens, as it does ten seconds after login.
  void AnnounceGateOpens();
  std::vector<FakeTimer*> NoticeTimers() const;

  QTemporaryDir dir;
  std::unique_ptr<TSettings> settings;
  kapi::ComPtr<IStanzer> engine;
  kapi::ComPtr<IUnknown> notifier;
  std::shared_ptr<QStringList> sent = std::make_shared<QStringList>();
  FakeTimerFactory timers;
  TIconSetManager icons;
  std::unique_ptr<TContactListEx> contacts;
  std::unique_ptr<TContactListEx> system;
  FakePresenceNotices notices;
  FakeDialogs dialogs;
  FakeEventQueue events;
  FakeStatus status;
  FakeMessageWindows messageWindows;
  QStringList sounds;
  std::unique_ptr<RosterListController> controller;
};

}  // namespace kestrum::test
