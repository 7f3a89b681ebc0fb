// The user's own status: the code and text, choosing a status, the presence that announces it,
// directed presences, showing it, the stored status messages, and the automatic away steps
// while the user is inactive. Acts on the completed login and on the end of the connection.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "Kestrum_TLB.h"
#include "core/TimerFactory.h"
#include "kapi/ComPtr.h"
#include "ports/ProgramPorts.h"
#include "status/AutoAway.h"
#include "status/IdleSource.h"
#include "status/InactivityMonitor.h"
#include "status/StatusView.h"

namespace kestrum {

class TSettings;

class StatusController final : public UserStatusPort, public StanzaObserver {
 public:
  // What the status needs from the rest of the program.
  struct Program {
    QString appName = QStringLiteral("Kestrum");
    std::function<QString()> accountName;
    // The Connect and Disconnect actions of the main window.
    std::function<void()> connect;
    std::function<void()> disconnect;
    // Whether a connection is being made: a status chosen meanwhile is announced when it is up.
    std::function<bool()> connecting;
    // After the status was shown (the main window follows with what it offers).
    std::function<void()> shown;
    // A notice to the user (the server refused a status).
    std::function<void(const QString& text)> tellUser;
    // The "Status Message" window of a contact: caption and text.
    std::function<void(const QString& bareJid, const QString& text)> showContactStatus;
    // A failure inside a timer's work.
    std::function<void(std::exception_ptr)> reportFailure;
  };

  StatusController(IKAPIServices* services, kapi::ComPtr<IStanzer> engine, TSettings& settings, TimerFactory& timers,
                   IdleSource& idle, StatusView& view, Program program);

  // A status from the status menu (0 disconnects).
  void ChooseStatus(int code);
  // "Change Status Message": the new text is announced.
  void ChangeStatusText(const QString& text);
  // An entry of "Change Message": the stored message of that name for the current status.
  void ChooseStoredMessage(const QString& name);
  // The names of the stored messages for the current status, in list order.
  QStringList StoredMessageNames() const;
  // The bare JID and status text of a contact on the roster; false for a JID not on it.
  bool ContactStatusText(const QString& jid, QString& bareJid, QString& text) const;
  bool IsConnected() const;
  const AutoAway& Automatic() const { return autoAway_; }
  bool MonitoringInactivity() const { return monitor_.Running(); }

  // UserStatusPort
  int StatusCode() const override { return code_; }
  QString StatusText() const override { return text_; }
  void ShowStatus() override;
  void SendDirectedPresence(const QString& jid, bool fullJid, PresenceKind kind, const QString& status,
                            int showCode) override;
  void GoOffline(bool announce) override;
  void ShowContactStatusMessage(const QString& jid) override;

  // StanzaObserver
  void Presence(IJabberPresence* presence) override;
  void Connected() override { lostByError_ = false; }
  void ProcedureComplete() override;
  void Disconnected(bool lostByError) override;

 private:
  struct Chosen {
    int code;
    QString text;
  };
  void Broadcast();
  void Apply(const std::optional<AutoAway::Change>& change);
  QString DefaultText(int code) const;
  AutoAway::Options AutoOptions() const;
  bool FromOwnAccount(IJabberPresence* presence) const;
  void Guarded(const std::function<void()>& work);

  IKAPIServices* services_;
  kapi::ComPtr<IStanzer> engine_;
  TSettings& settings_;
  StatusView& view_;
  Program program_;
  AutoAway autoAway_;
  InactivityMonitor monitor_;

  int code_ = 0;
  QString text_;
  bool lostByError_ = false;
  // What the user had chosen when the connection was lost: sent again after reconnecting.
  std::optional<Chosen> resume_;
  // The status before invisible, to fall back on when the server refuses invisible.
  std::optional<Chosen> beforeInvisible_;
};

}  // namespace kestrum
