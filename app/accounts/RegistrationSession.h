// One in-band registration on the engine: connect, ask the server for the account, log in with
// it, store the nickname and e-mail address in the new profile. Its own notifier is registered
// with the engine only while it runs. Every end is reported once, by its cause.
#pragma once

#include <QObject>
#include <QString>

#include "accounts/RegistrationGuard.h"
#include "kapi/Kapi.h"
#include "tlb/Jabber.h"

namespace kestrum {

struct RegistrationDetails {
  QString username;
  QString server;
  QString password;
  QString resource;
  QString nickname;
  QString email;
};

enum class RegistrationFailure {
  HostNotFound,      // the server's name did not resolve
  ConnectionFailed,  // refused, unreachable, TLS or proxy failure
  ConnectionLost,    // the server went away during the registration
  Refused,           // the server said no (not allowed, bad request, ...); its text comes along
  Conflict,          // the user name is taken
  LoginFailed,       // the account was made but logging in with it failed
  CancelledByUser,   // the user would not register over a connection without encryption
};

class RegistrationSession : public QObject {
  Q_OBJECT

 public:
  RegistrationSession(IStanzer* client, RegistrationGuard& guard, QObject* parent = nullptr);
  ~RegistrationSession() override;

  // Sets the engine's JID and password and connects. An engine that refuses to start is
  // reported through failed() before this returns.
  void Start(const RegistrationDetails& details);
  // The answer to plainConnection(): go on over the unencrypted connection, or give up.
  void ContinueUnencrypted();
  void Cancel();
  bool Running() const { return running_; }

  // For the engine's notifications (through the notifier object).
  void OnConnect();
  void OnDisconnect();
  void OnError(JCStatus status);
  void OnStepStatus(const QString& id, JCStatus status);
  void OnProcedureComplete();

 signals:
  // The connection is up but not encrypted; nothing is sent until the user decides.
  void plainConnection();
  void loggingIn();
  void succeeded();
  // serverCode and serverText: the server's error code and words, where it gave any.
  void failed(kestrum::RegistrationFailure cause, const QString& serverCode, const QString& serverText);

 private:
  void SendRegistration();
  void Fail(RegistrationFailure cause, const QString& code = {}, const QString& text = {}, bool disconnect = true);
  void End();

  kapi::ComPtr<IStanzer> client_;
  RegistrationGuard& guard_;
  kapi::ComPtr<IUnknown> notifier_;
  RegistrationDetails details_;
  bool running_ = false;
  bool registered_ = false;
  bool connected_ = false;
  bool waitingForUser_ = false;
};

}  // namespace kestrum
