// The program's events on a real engine that is never connected: what it would send is
// reported as text, and server text is fed in by hand. The notice window's behaviour is the real
// one on a recording view; contact lists, status and windows are fakes that record what the
// events asked of them. Timers fire by hand.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "core/Settings.h"
#include "events/EventQueue.h"
#include "events/IncomingTraffic.h"
#include "events/TKestrumEvent.h"
#include "notify/NotifyController.h"
#include "notify/NotifyView.h"
#include "plugins/KAPIServices.h"
#include "support/FakeTimerFactory.h"
#include "support/QtPrinters.h"
#include "support/program/ServicesEnvironment.h"

namespace kestrum::test {

// The one services object of the test program: components loaded, the program's event types and
// its event creator registered. "Kestrum.SMS" stays unregistered (Services() in
// support/program/ServicesEnvironment.h).
// The environment the registered event creator hands to its events; each test fills it in.
EventEnvironment& SharedEnvironment();
TKestrumEvent::Environment SharedEnvironmentPtr();

class QuietNotifyView final : public NotifyView {
 public:
  int TextWidth(const QString& text, bool) const override { return static_cast<int>(text.size()) * 7; }
  void Place(const QSize&) override {}
  void ShowWindow(PopupAnimation) override { visible = true; }
  void HideWindow(PopupAnimation) override { visible = false; }
  void Repaint() override {}
  bool visible = false;
};

class FakeLists final : public ContactListsPort {
 public:
  QStringList queued;     // "jid type"
  QStringList reapplied;  // jid
  QStringList notInList;
  void ShowEventQueued(const QString& jid, const QString& typeId) override { queued << jid + u' ' + typeId; }
  void ReapplyWaitingEvents(const QString& jid, bool) override { reapplied << jid; }
  void AddNotInList(const QString& jid) override { notInList << jid; }
};

struct SentPresence {
  QString jid;
  bool fullJid;
  PresenceKind kind;
  QString status;
};

class FakeStatus final : public UserStatusPort {
 public:
  std::vector<SentPresence> sent;
  int shows = 0;
  int StatusCode() const override { return 1; }
  QString StatusText() const override { return {}; }
  void ShowStatus() override { ++shows; }
  void SendDirectedPresence(const QString& jid, bool fullJid, PresenceKind kind, const QString& status, int) override {
    sent.push_back({jid, fullJid, kind, status});
  }
  void GoOffline(bool) override {}
  void ShowContactStatusMessage(const QString&) override {}
};

// Holds the events of its "windows" as the real windows do.
class FakeWindows final : public EventWindowsPort {
 public:
  struct Opened {
    kapi::ComPtr<IKAPIEvent> event;
    QString body;
    bool systemMode;
    bool subscription;
    int waitingWhenOpened;  // events still queued as the window came up
  };
  std::vector<Opened> opened;
  int indications = 0;
  QStringList forward;  // "type jid" of windows that claim to be open
  EventQueue* queue = nullptr;

  void OpenReadWindow(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem*, bool systemMode) override;
  void OpenSubscriptionWindow(IKAPIEvent* event, IJabberRosterItem*, IJabberMessage* request) override;
  void UpdateWaitingIndications() override { ++indications; }
  bool BringForward(const QString& typeId, const QString& jid) override {
    return forward.contains(typeId + u' ' + jid);
  }
};

class ExchangeAnswers final : public RosterExchangeConfirmation {
 public:
  std::vector<std::vector<RosterSuggestion>> asked;
  std::function<void(std::vector<RosterSuggestion>)> done;
  void Confirm(const QString&, const std::vector<RosterSuggestion>& suggestions,
               std::function<void(std::vector<RosterSuggestion>)> answer) override {
    asked.push_back(suggestions);
    done = std::move(answer);
  }
};

class EventsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Server text as the engine would receive it; messages and presences reach the observer.
  void Receive(const QString& xml);
  // A queued event of typeId from jid with a message of that body, made as the program does.
  kapi::ComPtr<TKestrumEvent> Queue(const QString& typeId, const QString& jid,
                                    const QString& body = QStringLiteral("hi"));
  // Puts a contact on the roster (a normal item).
  void AddContact(const QString& jid, const QString& name);
  // What the engine would have sent since the last call.
  QStringList TakeSent();
  NotifyEntry OnlyEntry() const;
  QStringList EntryTexts() const;
  // Clicks a notice entry as the window would.
  void Click(const NotifyEntry& entry);

  QTemporaryDir dir;
  std::unique_ptr<TSettings> settings;
  kapi::ComPtr<IStanzer> engine;
  FakeTimerFactory timers;
  QuietNotifyView noticeView;
  std::unique_ptr<NotifyController> notices;
  FakeLists lists;
  FakeStatus status;
  FakeWindows windows;
  ExchangeAnswers exchange;
  QStringList sounds;
  std::vector<TKAPIHistoryRecord> history;
  int headlinesViewed = 0;
  int queueChanges = 0;
  std::unique_ptr<EventQueue> queue;
  std::unique_ptr<IncomingTraffic> traffic;
  kapi::ComPtr<IUnknown> notifier;
  std::shared_ptr<QStringList> sent = std::make_shared<QStringList>();
};

}  // namespace kestrum::test
