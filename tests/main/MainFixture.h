// The main controller on the real engine: both component libraries loaded through the build
// tree's registry, the windows replaced by fakes that record what the controller shows, timers
// fired by hand and a scripted server on loopback where a connection must really exist.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/Localization.h"
#include "core/Settings.h"
#include "kapi/Properties.h"
#include "main/ErrorReport.h"
#include "main/MainController.h"
#include "main/TextLog.h"
#include "plugins/KAPIServices.h"
#include "status/StatusController.h"
#include "support/FakeTimerFactory.h"
#include "support/LoopbackServer.h"
#include "support/program/PostedEvents.h"
#include "support/program/ServicesEnvironment.h"

namespace kestrum::test {

QString ReadFile(const QString& path);

struct Notice {
  QString text;
  NoticeColour colour;
  QString iconId;
};

class FakeView final : public MainView {
 public:
  QString caption;
  QStringList trace;
  int shown = 0;
  int toBackground = 0;
  int quits = 0;
  int trayHidden = 0;
  bool consoleVisible = false;
  double opacity = -1;
  bool onTop = false;
  std::pair<bool, bool> connectionCommands{false, false};  // connect, disconnect

  void SetCaption(const QString& c) override { caption = c; }
  void ShowMainWindow() override { ++shown; }
  void CloseToBackground() override { ++toBackground; }
  void SetXmlConsoleVisible(bool visible) override { consoleVisible = visible; }
  void SetWindowLook(double o, bool top) override {
    opacity = o;
    onTop = top;
  }
  void AppendTrace(const QString& line, bool) override { trace << line; }
  void HideTrayIcon() override { ++trayHidden; }
  void EnableConnectionCommands(bool c, bool d) override { connectionCommands = {c, d}; }
  void Quit() override { ++quits; }
};

class FakeStatusView final : public StatusView {
 public:
  std::vector<StatusDisplay> shown;
  void ShowStatus(const StatusDisplay& display) override { shown.push_back(display); }
};

// The user's inactivity as a test sets it; unknown until set.
class FakeIdle final : public IdleSource {
 public:
  std::optional<std::chrono::milliseconds> idle;
  bool saver = false;
  std::optional<std::chrono::milliseconds> IdleTime() override { return idle; }
  bool ScreenSaverRunning() override { return saver; }
};

class FakeNotices final : public NoticeSink {
 public:
  std::vector<Notice> notices;
  int popUps = 0;
  int clears = 0;
  std::function<void(const Notice&)> onNotice;
  std::function<void()> onPopUp;

  void AddNotice(const QString& text, NoticeColour colour, const QString& iconId, std::function<void()>) override {
    notices.push_back({text, colour, iconId});
    if (onNotice) onNotice(notices.back());
  }
  void PopUp() override {
    ++popUps;
    if (onPopUp) onPopUp();
  }
  void Clear() override { ++clears; }
  void Hide() override {}
  void SetCloseDelay(std::chrono::milliseconds delay) override { closeDelay = delay; }
  std::chrono::milliseconds closeDelay{-1};
  int CountOf(const QString& key) const {
    // The text with its %s and %d placeholders matching anything.
    QStringList parts = LocalizedText(key).split(QRegularExpression(QStringLiteral("%[sd]")));
    for (QString& part : parts) part = QRegularExpression::escape(part);
    const QString pattern = parts.join(QStringLiteral(".*"));
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    return static_cast<int>(
        std::count_if(notices.begin(), notices.end(), [&](const Notice& n) { return whole.match(n.text).hasMatch(); }));
  }
};

// Holds the open request until the test answers it, as the dialog would.
class FakeLogin final : public LoginPrompt {
 public:
  int asked = 0;
  int closedForAccount = 0;
  std::function<void(bool)> done;
  std::function<void()> signup;
  void AskLogin(std::function<void(bool)> d, std::function<void()> s) override {
    ++asked;
    done = std::move(d);
    signup = std::move(s);
  }
  void CloseForSetUpAccount() override {
    ++closedForAccount;
    Answer(false);
  }
  void Answer(bool accepted) {
    auto d = std::move(done);
    done = nullptr;
    if (d) d(accepted);
  }
};

class FakeWizard final : public WizardLauncher {
 public:
  int shown = 0;
  std::function<void(bool, bool)> done;
  void ShowNewAccountWizard(std::function<void(bool, bool)> d) override {
    ++shown;
    done = std::move(d);
  }
  void Finish(bool accountSetUp, bool connectNow) {
    auto d = std::move(done);
    done = nullptr;
    if (d) d(accountSetUp, connectNow);
  }
};

class FakeQuestions final : public Questions {
 public:
  QStringList asked;
  bool answer = false;
  void AskYesNo(const QString& text, std::function<void(bool)> reply) override {
    asked << text;
    reply(answer);
  }
};

class FakeEvents final : public PendingEvents {
 public:
  int count = 0;
  int Count() const override { return count; }
  QString FirstIconId() const override { return count ? QStringLiteral("Kestrum.Icon.Message") : QString(); }
  void OpenFirst() override {
    if (count) --count;
  }
};

class FakeErrorView final : public ErrorReportView {
 public:
  std::vector<FailureDetails> shown;
  void ShowErrorReport(const FailureDetails& failure, const QString&) override { shown.push_back(failure); }
};

class MainFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A current profile that logs in as user@<server> with the old login; saved password or not.
  void UseProfile(const QString& server, bool savePassword);
  FakeTimer* ActiveTimer(std::chrono::milliseconds interval) const;
  // Connects to the scripted server and opens the stream (OnConnect has run).
  void OpenStream();
  bool EngineConnected() const;
  // Waits for the server to receive text while the client's events keep being delivered.
  bool ServerGot(const std::string& text);

  QTemporaryDir dir;
  std::unique_ptr<TSettings> settings;
  kapi::ComPtr<IStanzer> engine;
  FakeTimerFactory timers;
  FakeView view;
  FakeNotices notices;
  FakeLogin login;
  FakeWizard wizard;
  FakeQuestions questions;
  FakeEvents events;
  FakeErrorView errorView;
  std::unique_ptr<TextLog> xmlLog;
  std::unique_ptr<TextLog> errorLog;
  std::unique_ptr<ErrorReport> errors;
  std::unique_ptr<LoopbackServer> server;
  FakeStatusView statusView;
  FakeIdle idle;
  std::unique_ptr<StatusController> status;
  QStringList contactStatusShown;  // "bare JID|text" per "Status Message" window
  std::unique_ptr<MainController> controller;
};

}  // namespace kestrum::test
