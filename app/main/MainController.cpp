/*
 * Drives the engine's connection for the main window. Start registers the connect steps and a
 * notifier that sends engine notifications back here, and builds the keep-alive, reconnect and
 * network timers. It must run before Connect, Exit or any notification, since those use the
 * timers. Connect and ConnectWithProfile apply the profile and start an attempt. The notification
 * handlers then keep the flags connecting_, connectionUp_, lostByError_ and registering_ in step
 * and pass roster, message and presence data to observers_.
 */
#include "main/MainController.h"

#include <QMetaObject>

#include <algorithm>

#include "accounts/ProfileRequest.h"
#include "accounts/ServerAddress.h"
#include "core/Localization.h"
#include "core/Settings.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "main/ErrorReport.h"
#include "main/TextLog.h"
#include "ports/CreateByID.h"

namespace kestrum {

namespace {

using namespace std::chrono_literals;

// While connected, the keep-alive sends a single space at this interval.
constexpr auto kKeepAliveInterval = 60000ms;
// Wait after a connection lost by error before the next attempt.
constexpr auto kReconnectInterval = 10000ms;
// Each change to online restarts this countdown before the auto-connect check runs.
constexpr auto kNetworkSettleDelay = 1000ms;

// Compared with the engine's step ids to choose the progress notice.
const QString kAuthStep = QStringLiteral("Kestrum.Jabber.Auth");
const QString kServicesStep = QStringLiteral("Kestrum.Jabber.Services");
const QString kRosterStep = QStringLiteral("Kestrum.Jabber.Roster");

}  // namespace

MainController::MainController(IKAPIServices* services, kapi::ComPtr<IStanzer> engine, TSettings& settings,
                               TimerFactory& timers, Windows windows, ErrorReport& errors, const TextLog* xmlLog,
                               Options options)
    : services_(services),
      engine_(std::move(engine)),
      settings_(settings),
      timers_(timers),
      windows_(windows),
      errors_(errors),
      xmlLog_(xmlLog),
      options_(std::move(options)),
      accountName_(options_.appName) {
  // Every other method dereferences engine_ without a check.
  if (!engine_) throw kapi::Error("The main window needs the engine");
}

MainController::~MainController() {
  // Only a notifier registered by Start is removed.
  if (engine_ && notifier_) engine_->RemoveNotifier(notifier_.Get());
}

// The wrapped work runs inside a try block.
std::unique_ptr<Timer> MainController::MakeTimer(bool singleShot, std::function<void()> onTimeout) {
  auto timer = timers_.CreateTimer();
  timer->SetSingleShot(singleShot);
  // A failure in a timer's work reaches the error report, never the event loop's caller.
  timer->onTimeout = [this, onTimeout = std::move(onTimeout)] {
    try {
      onTimeout();
    } catch (...) {
      errors_.Report(std::current_exception());
    }
  };
  return timer;
}

void MainController::Start() {
  kapi::ComPtr<IJCConnectStep> servicesStep, rosterStep;
  kapi::Check(engine_->GetServicesConnectStep(servicesStep.Out()));
  kapi::Check(engine_->GetRosterConnectStep(rosterStep.Out()));
  kapi::Check(engine_->RegisterConnectStep(servicesStep.Get()));
  kapi::Check(engine_->RegisterConnectStep(rosterStep.Get()));
  // notifier_ keeps the IUnknown so the destructor can unregister the same object.
  auto notifier = kapi::Make<TJabberNotifier>(*this, [this](std::exception_ptr failure) { errors_.Report(failure); });
  notifier_ = notifier->Unknown();
  kapi::Check(engine_->RegisterNotifier(notifier_.Get()));

  // Keep-alive runs only while connected: an idle offline program has nothing to keep alive.
  keepAlive_ = MakeTimer(false, [this] {
    if (!IsConnected()) return;
    auto space = kapi::ToBStr(QStringLiteral(" "));
    kapi::Check(engine_->SendData(space.Get()));
  });
  reconnect_ = MakeTimer(true, [this] {
    // Reset to zero in OnConnect and compared with kReconnectLimit in OnError.
    ++reconnectCounter_;
    Connect();
  });
  netDetect_ = MakeTimer(true, [this] {
    // Auto-connects only when online, allowed by settings, not lost by an error, with a saved
    // password, and neither connecting nor connected.
    if (online_ && settings_.autoConnect && !lostByError_ && settings_.HasSavedPassword() && !connecting_ &&
        !IsConnected())
      Connect();
  });
  ShowStatus();
}

bool MainController::IsConnected() const {
  VARIANT_BOOL connected = VARIANT_FALSE;
  // A failed query counts as not connected.
  return SUCCEEDED(engine_->get_Connected(&connected)) && connected != VARIANT_FALSE;
}

void MainController::AddConnectionHandler(std::function<void(IStanzer*)> handler) {
  connectionHandlers_.push_back(std::move(handler));
}

void MainController::Notice(const QString& text, NoticeColour colour, const QString& iconId) {
  windows_.notices.AddNotice(text, colour, iconId);
}

// ---------------------------------------------------------------------------------------------
// Settings

void MainController::ApplyProfile() {
  // With no profile the caption falls back to the program's name.
  const auto& profile = settings_.currentProfile;
  if (!profile) {
    accountName_ = options_.appName;
    return;
  }
  // The JID text comes from the settings and is parsed into a new JID object, which is set on the
  // engine before the password.
  auto jid = CreateByID<IJID>(services_, u"Kestrum.Jabber.JID");
  kapi::Write(jid.Get(), &IJID::Parse, kapi::View(settings_.ProfileJID(*profile)));
  kapi::Check(engine_->put_JID(jid.Get()));
  kapi::Write(engine_.Get(), &IStanzer::put_Password, kapi::View(profile->password));
  accountName_ = profile->username;
}

void MainController::ApplySettings() {
  // Mode 0 reads the local address from the engine into the settings.
  if (settings_.IPDetectMode == 0)
    settings_.IPAddress = QString::fromStdU16String(kapi::Read(engine_.Get(), &IStanzer::get_LocalIP));
  TLocalization::Instance().RememberLanguage();
  // Above 254 the window is opaque; below, blended with that alpha.
  // The window closes itself only when the user asked for that.
  windows_.notices.SetCloseDelay(settings_.autoClosePopup
                                     ? std::chrono::milliseconds(std::max(0, settings_.trayAlertTime) * 1000LL)
                                     : std::chrono::milliseconds(0));
  // Examples: 128 gives 128/255, about 0.5; 255 gives 1.0; a negative value gives 0.0.
  windows_.view.SetWindowLook(settings_.contactListTrans > 254 ? 1.0 : std::max(0, settings_.contactListTrans) / 255.0,
                              settings_.alwaysOnTop);
  ApplyProfile();
  windows_.view.SetXmlConsoleVisible(settings_.showDebugWin);
  // Proxy values are written only when the engine supports them; with the proxy off, the stored
  // type, server and credentials are left untouched.
  if (auto proxy = engine_.As<IJCProxySupport>()) {
    kapi::Check(proxy->put_EnableProxy(settings_.useProxy ? VARIANT_TRUE : VARIANT_FALSE));
    if (settings_.useProxy) {
      kapi::Check(proxy->put_ProxyType(static_cast<ProxyType>(settings_.proxyType)));
      kapi::Write(proxy.Get(), &IJCProxySupport::put_ProxyServer, kapi::View(settings_.proxyServer));
      kapi::Check(proxy->put_ProxyPort(settings_.proxyPort));
      kapi::Write(proxy.Get(), &IJCProxySupport::put_ProxyUsername, kapi::View(settings_.proxyUser));
      kapi::Write(proxy.Get(), &IJCProxySupport::put_ProxyPassword, kapi::View(settings_.proxyPassword));
    }
  }
  ShowStatus();
}

void MainController::WindowShown() {
  ApplySettings();
  // On a first run with no profiles the wizard opens.
  if (settings_.profiles.empty()) ShowNewAccountWizard();
}

void MainController::ShowNewAccountWizard() {
  windows_.wizard.ShowNewAccountWizard([this](bool accountSetUp, bool connectNow) {
    // Opened from the login dialog: the account is set up, the dialog has nothing left to ask.
    if (accountSetUp) windows_.login.CloseForSetUpAccount();
    if (connectNow) Connect();
  });
}

// ---------------------------------------------------------------------------------------------
// Actions

void MainController::Connect() {
  disconnectRequested_ = false;
  // The login dialog opens when there is no saved password, no profile, or a forced request;
  // forceLoginDialog_ is one-shot and cleared here.
  if (!settings_.HasSavedPassword() || forceLoginDialog_ || !settings_.currentProfile) {
    forceLoginDialog_ = false;
    windows_.login.AskLogin(
        [this](bool accepted) {
          // A cancelled dialog starts nothing.
          if (accepted) ConnectWithProfile();
        },
        [this] { ShowNewAccountWizard(); });
    return;
  }
  ConnectWithProfile();
}

void MainController::ConnectWithProfile() {
  const auto profile = settings_.currentProfile;
  if (!profile) return;
  ApplyProfile();
  ApplyServerAndLogin(engine_.Get(), *profile);
  windows_.view.SetCaption(profile->username);
  accountName_ = profile->username;
  // An empty username stops after the profile is applied, so no attempt starts and the flags stay
  // as they were.
  if (profile->username.isEmpty()) return;
  if (profile->useSSL)
    Notice(LocalizedText(QStringLiteral("SConnectingSSL")), NoticeColour::Blue,
           QStringLiteral("Kestrum.Icon.ConnectSSL"));
  else
    Notice(LocalizedText(QStringLiteral("SConnecting")), NoticeColour::Blue, QStringLiteral("Kestrum.Icon.Connect"));
  windows_.notices.PopUp();
  // Set before the engine connects, so the commands already show an attempt in progress.
  connecting_ = true;
  connectionUp_ = false;
  ShowConnectionCommands();
  kapi::Check(engine_->Connect());
}

void MainController::Disconnect() { DisconnectNow({}); }

// With events waiting the user is asked first; a "no" leaves the connection as it is and skips
// then.
void MainController::DisconnectNow(std::function<void()> then) {
  auto go = [this, then = std::move(then)] {
    // Checked when go runs, not when the question was asked.
    const bool connected = IsConnected();
    if (status_) status_->GoOffline(connected);
    if (connected) {
      // The orderly end comes back through OnDisconnect; when not connected, an attempt in
      // progress is forced down and cleaned up here.
      kapi::Check(engine_->Disconnect());
    } else {
      kapi::Check(engine_->ForceDisconnect());
      windows_.notices.Clear();
      windows_.notices.Hide();
      // Nothing will report the end of an attempt that was abandoned.
      reconnect_->Stop();
      connecting_ = false;
    }
    ShowStatus();
    // Runs on both paths, even before the engine reports the end.
    if (then) then();
  };
  const int pending = windows_.events.Count();
  if (pending > 0) {
    windows_.questions.AskYesNo(LocalizedFormat(QStringLiteral("SExitEventsWaiting"), {pending}),
                                [go = std::move(go)](bool yes) {
                                  if (yes) go();
                                });
    return;
  }
  go();
}

void MainController::ChangeProfile() {
  auto switchProfile = [this] {
    DisconnectNow([this] {
      // Goes on only if the status is offline after the disconnect step.
      if (StatusCode() != kOffline) return;
      forceLoginDialog_ = true;
      Connect();
    });
  };
  // The user is asked only when a connection is up.
  if (IsConnected()) {
    windows_.questions.AskYesNo(LocalizedText(QStringLiteral("SSwitchProfiles")), [switchProfile](bool yes) {
      if (yes) switchProfile();
    });
    return;
  }
  switchProfile();
}

void MainController::Exit() {
  windows_.view.ShowMainWindow();
  // Quitting goes on whatever fails here: the user asked to end the program.
  try {
    ApplySettings();
    settings_.Save();
  } catch (...) {
    errors_.Report(std::current_exception());
  }
  // The timers stop before the engine disconnects, so none sends data or starts an attempt during
  // shutdown; Disconnect's result is not checked, so its failure never stops the quit.
  windows_.view.HideTrayIcon();
  keepAlive_->Stop();
  reconnect_->Stop();
  netDetect_->Stop();
  engine_->Disconnect();
  windows_.view.Quit();
}

void MainController::CloseRequested() {
  // Closing either hides the window or ends the program, as the settings choose.
  if (settings_.closeMinimizes)
    windows_.view.CloseToBackground();
  else
    Exit();
}

void MainController::SendRaw(const QString& text) {
  auto data = kapi::ToBStr(text);
  kapi::Check(engine_->SendData(data.Get()));
}

void MainController::SetXmlConsoleVisible(bool visible) {
  settings_.showDebugWin = visible;
  windows_.view.SetXmlConsoleVisible(visible);
}

void MainController::NetworkChanged(bool online) {
  // The first report always counts as a change: online once starts the timer, online again does
  // nothing, and offline stops it.
  const bool changed = !networkKnown_ || online != online_;
  networkKnown_ = true;
  online_ = online;
  if (changed && online) netDetect_->Start(kNetworkSettleDelay);
  if (!online) netDetect_->Stop();
}

void MainController::SetRegistrationFlag() {
  // The registration connects next: whatever ended before is not its end.
  registering_ = true;
  // connectionUp_ is cleared so OnDisconnect ignores a late end of the previous connection.
  connectionUp_ = false;
}

void MainController::RequestDisconnect() {
  disconnectRequested_ = true;
  ScheduleIdleProcessing();
}

// The idle handler: work that must not run inside an engine notification runs once control is
// back in the event loop.
void MainController::ScheduleIdleProcessing() {
  // Many requests before the loop runs lead to one call.
  if (idleQueued_) return;
  idleQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the work runs, so the work can schedule again.
        idleQueued_ = false;
        try {
          IdleProcessing();
        } catch (...) {
          errors_.Report(std::current_exception());
        }
      },
      Qt::QueuedConnection);
}

void MainController::IdleProcessing() {
  // Connect clears disconnectRequested_, so a new attempt cancels a pending request.
  if (disconnectRequested_ && IsConnected()) {
    disconnectRequested_ = false;
    Disconnect();
  }
}

// ---------------------------------------------------------------------------------------------
// Status

void MainController::ShowStatus() {
  // Without a status part the caption shows the account name.
  if (status_)
    status_->ShowStatus();
  else
    windows_.view.SetCaption(accountName_);
  ShowConnectionCommands();
}

void MainController::ShowConnectionCommands() {
  const bool connected = IsConnected();
  // "Connect" is also the way back to available from another status.
  windows_.view.EnableConnectionCommands(connected ? StatusCode() != kAvailable && !connecting_ : !connecting_,
                                         connected || connecting_);
}

void MainController::RequestOwnProfile() {
  auto request = kapi::Make<TProfileRequest>(services_);
  request->SetPacketType(pktGet);
  // To the bare JID: the profile belongs to the account, not to this resource.
  const auto own = kapi::ReadRef(static_cast<IJabberObject*>(engine_.Get()), &IJabberObject::get_JID);
  if (own) request->SetTo(QString::fromStdU16String(kapi::Read(own.Get(), &IJID::get_Base)));
  request->onResult = [this](TInfoQuery& answer) {
    // An empty nickname falls back to the username of the account's own JID.
    const QString nickname = static_cast<TProfileRequest&>(answer).Nickname.trimmed();
    if (!nickname.isEmpty()) {
      accountName_ = nickname;
    } else if (auto own = kapi::ReadRef(static_cast<IJabberObject*>(engine_.Get()), &IJabberObject::get_JID)) {
      accountName_ = QString::fromStdU16String(kapi::Read(own.Get(), &IJID::get_Username));
    }
    ShowStatus();
  };
  kapi::Check(engine_->SendPacket(request.Get()));
}

// ---------------------------------------------------------------------------------------------
// Notifications

void MainController::OnConnectStepStart(const QString& stepId) {
  if (stepId == kAuthStep) {
    Notice(LocalizedText(QStringLiteral("SAuthorising")), NoticeColour::Blue,
           QStringLiteral("Kestrum.Icon.Authorising"));
  } else if (stepId == kServicesStep) {
    Notice(LocalizedText(QStringLiteral("SRetrievingServices")), NoticeColour::Blue,
           QStringLiteral("Kestrum.Icon.Services"));
  } else if (stepId == kRosterStep) {
    Notice(LocalizedText(QStringLiteral("SRetrievingRoster")), NoticeColour::Blue,
           QStringLiteral("Kestrum.Icon.Roster"));
  }
  for (auto* observer : observers_) observer->ConnectStepStart(stepId);
}

void MainController::OnConnectStepStatus(const QString& stepId, JCStatus status) {
  if (stepId == kAuthStep) {
    // Other failing statuses show no notice but still disconnect.
    const char* key = status == jcsAuthBadUsername   ? "SAuthFailBadAccount"
                      : status == jcsAuthBadPassword ? "SAuthFailBadPassword"
                      : status == jcsAuthNoMethods   ? "SAuthFailNoMethods"
                                                     : nullptr;
    if (key) Notice(LocalizedText(QString::fromLatin1(key)), NoticeColour::Red, QStringLiteral("Kestrum.Icon.Error"));
    // Never disconnect from inside the engine's own notification.
    if (status != jcsOK) RequestDisconnect();
  }
  // The notices pop up after every step status, including success.
  windows_.notices.PopUp();
}

void MainController::OnConnect() {
  connectionUp_ = true;
  lostByError_ = false;
  // Handlers run before the observers and before the connect procedure starts.
  for (const auto& handler : connectionHandlers_) handler(engine_.Get());
  reconnectCounter_ = 0;
  keepAlive_->Start(kKeepAliveInterval);
  for (auto* observer : observers_) observer->Connected();
  // A registration of a new account goes first; its owner starts the procedure.
  if (!registering_) kapi::Check(engine_->DoConnectProcedure());
}

void MainController::OnConnectProcedureComplete() {
  windows_.notices.Hide();
  // The status part announces the user's presence as an observer below.
  RequestOwnProfile();
  // A profile is added after the first full connection, and only if no profile with its name is
  // listed.
  if (const auto profile = settings_.currentProfile; profile && !settings_.FindProfile(profile->name))
    settings_.profiles.push_back(profile);
  connecting_ = false;
  ShowConnectionCommands();
  for (auto* observer : observers_) observer->ProcedureComplete();
}

void MainController::ResetConnection() {
  // An unsaved password is cleared when the connection ends.
  if (const auto& profile = settings_.currentProfile; profile && !profile->savePassword) profile->password.clear();
  // The status part goes offline and shows it as an observer below.
  if (!status_) ShowStatus();
  keepAlive_->Stop();
  // Roster exchange state is dropped with the connection.
  rosterExchange_.clear();
  connecting_ = false;
  connectionUp_ = false;
  ShowConnectionCommands();
  for (auto* observer : observers_) observer->Disconnected(lostByError_);
}

void MainController::OnDisconnect() {
  // The engine reports the orderly end of a connection late, even after the next attempt
  // started (a failed registration, then a login): only the end of a connection that came up
  // is ours.
  if (!connectionUp_ || IsConnected()) return;
  ResetConnection();
}

void MainController::OnError(JCStatus status) {
  // Unread events stay queued: a lost connection is no reason to drop what the user has not seen.
  windows_.notices.Clear();
  if (registering_) {
    // The wizard reports its own failure; the account may not exist, so reconnecting with it
    // would only fail again.
    ResetConnection();
    return;
  }
  // Stops network auto-connect until the next OnConnect.
  lostByError_ = true;
  ResetConnection();
  if (status == jcsCommHostNotFound)
    Notice(LocalizedFormat(QStringLiteral("SHostNotFound"), {options_.appName}), NoticeColour::Red,
           QStringLiteral("Kestrum.Icon.Error"));
  else
    Notice(LocalizedText(QStringLiteral("SConnectionResetByPeer")), NoticeColour::Red,
           QStringLiteral("Kestrum.Icon.Error"));
  // With a limit of 2, retries are scheduled at counts 0, 1 and 2; at count 3 they stop.
  if (settings_.autoReconnect && reconnectCounter_ <= kReconnectLimit) {
    Notice(LocalizedFormat(QStringLiteral("SReconnectAttempt"), {options_.appName, kReconnectLimit}), NoticeColour::Red,
           QStringLiteral("Kestrum.Icon.Error"));
    reconnect_->Start(kReconnectInterval);
  }
  windows_.notices.PopUp();
}

void MainController::OnRosterItem(IJabberRosterItem* item) {
  for (auto* observer : observers_) observer->RosterItem(item);
}

void MainController::OnMessage(IJabberMessage* message) {
  for (auto* observer : observers_) observer->Message(message);
}

void MainController::OnPresence(IJabberPresence* presence) {
  for (auto* observer : observers_) observer->Presence(presence);
}

void MainController::OnText(const QString& text, bool sent) {
  // The XML console shows "SENT: " or "RECV: " before each line.
  const QString line = (sent ? QStringLiteral("SENT: ") : QStringLiteral("RECV: ")) + text;
  windows_.view.AppendTrace(line, sent);
  // The XML log is optional; without it only the console gets the line.
  if (xmlLog_) xmlLog_->AppendLine(line);
}

}  // namespace kestrum
