/*
 * Runs an in-band account registration on the shared client connection. Start registers a
 * notifier, sets the JID and password, raises the guard's registration flag and connects.
 * OnConnect then sends the register request; on an unencrypted connection it first waits for
 * ContinueUnencrypted. A successful answer starts the login procedure, and when that completes the
 * nickname and email are sent as a profile and succeeded is emitted. Errors, a lost connection, a
 * failed login step or Cancel go through Fail. Both outcomes pass through End.
 */
#include "accounts/RegistrationSession.h"

#include <QPointer>
#include <QtGlobal>

#include <exception>

#include "accounts/ProfileRequest.h"
#include "accounts/RegisterRequest.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "plugins/InstanceCreators.h"

namespace kestrum {

namespace {

const QString kAuthStep = QStringLiteral("Kestrum.Jabber.Auth");
// This error code maps to the Conflict failure; every other error code becomes Refused.
constexpr std::int32_t kConflictCode = 409;

// Passes the engine's events to the session while it lives. A handler that fails is logged
// here: raising into the engine would cost the other notifiers their event.
class RegistrationNotifier : public kapi::Object<IJCStatusNotifier, IJCErrorNotifier> {
 public:
  explicit RegistrationNotifier(RegistrationSession* session) : session_(session) {}

  HRESULT OnConnectStepStatus(BSTR id, JCStatus status) override {
    return Pass([&](RegistrationSession& s) { s.OnStepStatus(kapi::ToQString(id), status); });
  }
  HRESULT OnConnectStepStart(BSTR) override { return S_OK; }
  HRESULT OnConnectProcedureStart() override { return S_OK; }
  HRESULT OnConnectProcedureComplete() override {
    return Pass([](RegistrationSession& s) { s.OnProcedureComplete(); });
  }
  HRESULT OnConnect() override {
    return Pass([](RegistrationSession& s) { s.OnConnect(); });
  }
  HRESULT OnDisconnect() override {
    return Pass([](RegistrationSession& s) { s.OnDisconnect(); });
  }
  HRESULT OnError(JCStatus status) override {
    return Pass([&](RegistrationSession& s) { s.OnError(status); });
  }

 private:
  template <class F>
  HRESULT Pass(F&& handler) {
    // The QPointer empties when the session is destroyed, so events after that are dropped and
    // reported as handled.
    if (!session_) return S_OK;
    try {
      handler(*session_);
    } catch (const std::exception& error) {
      qWarning("Registration: a notification failed: %s", error.what());
    }
    return S_OK;
  }

  QPointer<RegistrationSession> session_;
};

}  // namespace

RegistrationSession::RegistrationSession(IStanzer* client, RegistrationGuard& guard, QObject* parent)
    : QObject(parent), client_(client), guard_(guard) {}

RegistrationSession::~RegistrationSession() {
  // Only a session that is still running tears down here. One that succeeded or failed has already
  // ended.
  if (running_) {
    // Gone half-way (the wizard closed): the connection is of no use to anybody.
    running_ = false;
    End();
    // This is set before Disconnect so the resulting disconnect is known to be intended.
    guard_.SetDisconnectRequested();
    client_->Disconnect();
  }
}

void RegistrationSession::Start(const RegistrationDetails& details) {
  details_ = details;
  // The state is reset so a session can start again after an earlier attempt ended.
  running_ = true;
  registered_ = false;
  connected_ = false;
  waitingForUser_ = false;
  notifier_ = kapi::Make<RegistrationNotifier>(this)->Unknown();
  try {
    kapi::Check(client_->RegisterNotifier(notifier_.Get()));
    auto jid = NewJID(details.username + QLatin1Char('@') + details.server + QLatin1Char('/') + details.resource);
    kapi::Check(client_->put_JID(jid.Get()));
    kapi::Check(client_->put_Password(kapi::ToBStr(details.password).Get()));
    // The flag goes up just before Connect, so the main notifier leaves OnConnect to this session
    // from the first connection event onward.
    guard_.SetRegistrationFlag();
    kapi::Check(client_->Connect());
  } catch (const std::exception& error) {
    qWarning("Registration: cannot connect: %s", error.what());
    // Passing false means no Disconnect is issued here. Fail still runs End, which clears the flag
    // and removes the notifier.
    Fail(RegistrationFailure::ConnectionFailed, {}, QString::fromUtf8(error.what()), false);
  }
}

void RegistrationSession::OnConnect() {
  if (!running_) return;
  connected_ = true;
  VARIANT_BOOL encrypted = VARIANT_FALSE;
  // A client without the SSL interface leaves encrypted false and is treated as plain.
  if (auto ssl = client_.As<IJCSSLSupport>()) kapi::Check(ssl->get_Encrypted(&encrypted));
  if (encrypted == VARIANT_FALSE) {
    // The password would cross the network readable by anyone on the way.
    waitingForUser_ = true;
    emit plainConnection();
    return;
  }
  SendRegistration();
}

void RegistrationSession::ContinueUnencrypted() {
  // This does nothing unless the session is paused at the plain-connection question.
  if (!running_ || !waitingForUser_) return;
  waitingForUser_ = false;
  SendRegistration();
}

void RegistrationSession::Cancel() {
  if (!running_) return;
  Fail(RegistrationFailure::CancelledByUser);
}

void RegistrationSession::SendRegistration() {
  auto request = kapi::Make<TRegisterRequest>();
  request->SetPacketType(pktSet);
  request->SetTo(details_.server);
  request->Username = details_.username;
  request->Password = details_.password;
  // The callbacks hold a QPointer rather than this. An answer that comes after the session is
  // destroyed or has ended is then ignored.
  QPointer<RegistrationSession> self(this);
  request->onResult = [self](TInfoQuery&) {
    if (!self || !self->running_) return;
    self->registered_ = true;
    emit self->loggingIn();
    // Only now does the login procedure run, using the JID and password set in Start, on the
    // account just created.
    kapi::Check(self->client_->DoConnectProcedure());
  };
  request->onError = [self](TInfoQuery& answer) {
    if (!self || !self->running_) return;
    // Example: error 409 becomes Conflict with code "409". Error 406 becomes Refused with code
    // "406".
    self->Fail(answer.ErrorCode == kConflictCode ? RegistrationFailure::Conflict : RegistrationFailure::Refused,
               QString::number(answer.ErrorCode), answer.ErrorText);
  };
  kapi::Check(client_->SendPacket(request.Get()));
}

void RegistrationSession::OnStepStatus(const QString& id, JCStatus status) {
  // Steps that report jcsOK are ignored.
  if (!running_ || status == jcsOK) return;
  // Only the login matters here; the other steps may fail and the procedure goes on.
  if (id == kAuthStep) Fail(RegistrationFailure::LoginFailed);
}

void RegistrationSession::OnProcedureComplete() {
  if (!running_) return;
  // No callbacks are set, and the session ends right after sending, so the answer to the profile
  // is not watched.
  auto profile = kapi::Make<TProfileRequest>();
  profile->SetPacketType(pktSet);
  profile->Nickname = details_.nickname;
  profile->Email = details_.email;
  kapi::Check(client_->SendPacket(profile.Get()));
  running_ = false;
  End();
  emit succeeded();
}

void RegistrationSession::OnError(JCStatus status) {
  if (!running_) return;
  RegistrationFailure cause = RegistrationFailure::ConnectionLost;
  // The order of the tests matters. A missing host always counts as HostNotFound. Statuses from
  // jcsAuthBadUsername to jcsAuthNoMethods, in enum order, count as login failures. Any other
  // error counts as ConnectionFailed before OnConnect and as ConnectionLost after it.
  if (status == jcsCommHostNotFound)
    cause = RegistrationFailure::HostNotFound;
  else if (status >= jcsAuthBadUsername && status <= jcsAuthNoMethods)
    cause = RegistrationFailure::LoginFailed;
  else if (!connected_)
    cause = RegistrationFailure::ConnectionFailed;
  Fail(cause, {}, {}, false);
}

void RegistrationSession::OnDisconnect() {
  // The end of an earlier connection is reported late, after this one has started; only the
  // end of a connection that came up is ours.
  if (!running_ || !connected_) return;
  Fail(RegistrationFailure::ConnectionLost, {}, {}, false);
}

void RegistrationSession::Fail(RegistrationFailure cause, const QString& code, const QString& text, bool disconnect) {
  // running_ is cleared first, so notifications set off by the Disconnect below return early
  // instead of failing a second time.
  running_ = false;
  waitingForUser_ = false;
  End();
  if (disconnect) {
    guard_.SetDisconnectRequested();
    client_->Disconnect();
  }
  emit failed(cause, code, text);
}

void RegistrationSession::End() {
  // This runs on every exit path, success included, so the main notifier handles OnConnect again
  // on the next connection.
  guard_.ClearRegistrationFlag();
  if (notifier_) client_->RemoveNotifier(notifier_.Get());
  notifier_ = nullptr;
}

}  // namespace kestrum
