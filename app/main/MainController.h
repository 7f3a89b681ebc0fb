// The behaviour of the main window: the one engine of the run, connecting and disconnecting,
// what the engine's notifications mean for the program, reconnecting, keep-alive, automatic
// connecting when the network comes up, and quitting. Windows are reached only through the
// interfaces of MainPorts.h, time only through the timer factory.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "Kestrum_TLB.h"
#include "accounts/RegistrationGuard.h"
#include "core/TimerFactory.h"
#include "main/JabberNotifier.h"
#include "main/MainPorts.h"
#include "ports/ProgramPorts.h"

namespace kestrum {

class ErrorReport;
class TextLog;
class TSettings;

class MainController : public QObject, public JabberEventSink, public MainControl, public RegistrationGuard {
 public:
  struct Windows {
    MainView& view;
    NoticeSink& notices;
    LoginPrompt& login;
    WizardLauncher& wizard;
    Questions& questions;
    PendingEvents& events;
  };
  struct Options {
    QString appName = QStringLiteral("Kestrum");
  };

  // Status codes.
  static constexpr int kOffline = 0;
  static constexpr int kAvailable = 1;
  static constexpr int kReconnectLimit = 10;

  MainController(IKAPIServices* services, kapi::ComPtr<IStanzer> engine, TSettings& settings, TimerFactory& timers,
                 Windows windows, ErrorReport& errors, const TextLog* xmlLog, Options options);
  ~MainController() override;

  // Sets the engine up (port, connect steps, notifier) and starts the timers that run always.
  void Start();
  // Pushes the settings into the program (the steps that reach what exists).
  void ApplySettings();
  // The window was shown: apply the settings; without any profile the wizard comes up.
  void WindowShown();
  // The account wizard; an existing account entered there is connected when it closes.
  void ShowNewAccountWizard();

  // Actions.
  void Connect() override;
  void Disconnect();
  void ChangeProfile();
  void Exit();
  // The user closed the main window.
  void CloseRequested();
  // Raw protocol text from the XML console.
  void SendRaw(const QString& text);
  void SetXmlConsoleVisible(bool visible);
  // The network detection's state; the first report after start-up counts as a change.
  void NetworkChanged(bool online);

  // MainControl
  void RequestDisconnect() override;

  // RegistrationGuard: while a registration runs, a new connection waits for it to ask for the
  // account before anything logs in.
  void SetRegistrationFlag() override;
  void ClearRegistrationFlag() override { registering_ = false; }
  void SetDisconnectRequested() override { RequestDisconnect(); }
  bool Registering() const { return registering_; }

  // Handlers registered with the engine on every connection (namespace handlers of the windows
  // that answer queries); called in the order added.
  void AddConnectionHandler(std::function<void(IStanzer*)> handler);
  // Enables Connect and Disconnect where they act.
  void ShowConnectionCommands();
  // Parts of the program that act on the engine's reports after the controller (roster,
  // presences, messages, connection changes); called in the order added. Not owned.
  void AddObserver(StanzaObserver* observer) { observers_.push_back(observer); }
  // The user's own status, which the controller shows and takes offline. Not owned.
  void SetUserStatus(UserStatusPort* status) { status_ = status; }

  // State, for the windows.
  int StatusCode() const { return status_ ? status_->StatusCode() : kOffline; }
  const QString& AccountName() const { return accountName_; }
  bool IsConnecting() const { return connecting_; }
  bool IsConnected() const;
  bool LostByError() const { return lostByError_; }
  IStanzer* Engine() const { return engine_.Get(); }

  // JabberEventSink
  void OnConnectStepStatus(const QString& stepId, JCStatus status) override;
  void OnConnectStepStart(const QString& stepId) override;
  void OnConnectProcedureStart() override {}
  void OnConnectProcedureComplete() override;
  void OnConnect() override;
  void OnDisconnect() override;
  void OnError(JCStatus status) override;
  void OnText(const QString& text, bool sent) override;
  void OnRosterItem(IJabberRosterItem* item) override;
  void OnMessage(IJabberMessage* message) override;
  void OnPresence(IJabberPresence* presence) override;

 private:
  void ConnectWithProfile();
  void DisconnectNow(std::function<void()> then);
  void ResetConnection();
  void ScheduleIdleProcessing();
  void IdleProcessing();
  void ShowStatus();
  void ApplyProfile();
  void RequestOwnProfile();
  void Notice(const QString& text, NoticeColour colour, const QString& iconId);
  std::unique_ptr<Timer> MakeTimer(bool singleShot, std::function<void()> onTimeout);

  IKAPIServices* services_;
  kapi::ComPtr<IStanzer> engine_;
  TSettings& settings_;
  TimerFactory& timers_;
  Windows windows_;
  ErrorReport& errors_;
  const TextLog* xmlLog_;
  Options options_;
  kapi::ComPtr<IUnknown> notifier_;
  std::vector<std::function<void(IStanzer*)>> connectionHandlers_;
  std::vector<StanzaObserver*> observers_;
  UserStatusPort* status_ = nullptr;

  QString accountName_;
  bool connecting_ = false;
  // OnConnect came for the latest connection attempt: only then is an OnDisconnect its end.
  bool connectionUp_ = false;
  bool lostByError_ = false;
  bool forceLoginDialog_ = false;
  bool disconnectRequested_ = false;
  bool registering_ = false;
  bool idleQueued_ = false;
  bool online_ = false;
  bool networkKnown_ = false;
  int reconnectCounter_ = 0;
  QStringList rosterExchange_;

  std::unique_ptr<Timer> keepAlive_;
  std::unique_ptr<Timer> reconnect_;
  std::unique_ptr<Timer> netDetect_;
};

}  // namespace kestrum
