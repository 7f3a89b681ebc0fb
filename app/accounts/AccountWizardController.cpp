/*
 * Drives the new-account wizard: the wizard calls ValidatePage before leaving a page, and
 * pageEntered makes the controller fetch the server directory on the server page or start a
 * RegistrationSession on the completion page. Choosing an existing account completes on validation
 * and asks to connect at once; a new account is registered through the session, with a repeating
 * timer cycling a progress bar and a question if the link is unencrypted. accountSetUp_ and
 * connectNow_ record the outcome, and when the dialog closes the finished signal reports whether
 * an account was set up and whether to connect now. Leaving the completion page or closing the
 * dialog cancels a running session.
 */
#include "accounts/AccountWizardController.h"

#include <QLineEdit>
#include <QMessageBox>

#include "accounts/ServerAddress.h"
#include "accounts/ServerDirectory.h"
#include "accounts/TfrmNewAccountWizard.h"
#include "core/Localization.h"
#include "core/Settings.h"
#include "core/TimerFactory.h"
#include "kapi/Properties.h"

namespace kestrum {

namespace {

QString Text(const char* key, const char* fallback) {
  return LocalizedText(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// Replaces "%s" from the left, one per argument, and stops when none is left: "Error %s: %s" with
// {"409", "Conflict"} gives "Error 409: Conflict".
QString Format(const char* key, const QVariantList& args, const char* fallback) {
  // Without a language the fallback is used as the format.
  const QString format = LocalizedText(QString::fromLatin1(key), QString::fromUtf8(fallback));
  QString result = format;
  for (const auto& arg : args) {
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at < 0) break;
    result.replace(at, 2, arg.toString());
  }
  return result;
}

// The profile is named user@server and always saves its password.
std::shared_ptr<TProfile> NewProfile(const QString& username, const QString& server, const QString& password, bool ssl,
                                     TLoginMethod loginMethod) {
  auto profile = std::make_shared<TProfile>();
  profile->username = username;
  profile->server = server;
  profile->password = password;
  profile->savePassword = true;
  profile->name = username + QLatin1Char('@') + server;
  profile->useSSL = ssl;
  profile->loginMethod = loginMethod;
  return profile;
}

}  // namespace

// The directory location is read once here, so each visit to the server page fetches from that
// same place.
AccountWizardController::AccountWizardController(TfrmNewAccountWizard& wizard, TSettings& settings, IStanzer* client,
                                                 RegistrationGuard& guard, TimerFactory& timers, const QString& appName,
                                                 QObject* parent)
    : QObject(parent),
      wizard_(wizard),
      settings_(settings),
      client_(client),
      guard_(guard),
      appName_(appName),
      directoryLocation_(ServerDirectoryLocation()),
      progressTimer_(timers.CreateTimer()),
      fetcher_(std::make_unique<ServerDirectoryFetcher>()) {
  progressTimer_->onTimeout = [this] {
    // Counts 0 to 100 and wraps, so after 100 comes 0 and the bar keeps cycling while the server
    // is asked.
    progress_ = progress_ >= 100 ? 0 : progress_ + 1;
    wizard_.SetProgress(progress_);
  };
  wizard_.pageValidator = [this](int page) { return ValidatePage(page); };
  connect(&wizard_, &TfrmNewAccountWizard::pageEntered, this, &AccountWizardController::OnPageEntered);
  connect(fetcher_.get(), &ServerDirectoryFetcher::finished, this,
          [this](bool ok, const std::vector<ServerEntry>& servers) {
            wizard_.ShowServers(ok, servers);
            emit serverDirectoryDone(ok);
          });
  connect(&wizard_, &QWizard::currentIdChanged, this, [this](int id) {
    // Leaving the completion page (Back) while the server is asked ends the attempt.
    if (id != TfrmNewAccountWizard::CompletionPage && session_ && session_->Running()) session_->Cancel();
  });
  connect(&wizard_, &QDialog::finished, this, [this](int result) {
    progressTimer_->Stop();
    if (session_ && session_->Running()) session_->Cancel();
    // Only an accepted wizard with an account set up counts, and connecting now also needs that.
    const bool setUp = result == QDialog::Accepted && accountSetUp_;
    emit finished(setUp, setUp && connectNow_);
  });
}

AccountWizardController::~AccountWizardController() {
  // Cleared so the wizard cannot call back into a destroyed controller.
  wizard_.pageValidator = nullptr;
  progressTimer_->Stop();
}

void AccountWizardController::Open() {
  // Reset before restart so a second run does not report the last run's result.
  accountSetUp_ = false;
  connectNow_ = false;
  wizard_.restart();
  wizard_.open();
}

bool AccountWizardController::ValidatePage(int page) {
  switch (page) {
    case TfrmNewAccountWizard::ExistingPage:
      // Validating this page is what sets up the existing account.
      return FinishExistingAccount();
    case TfrmNewAccountWizard::ServerPage:
      if (wizard_.Server()->text().trimmed().isEmpty()) {
        wizard_.ShowError(Text("SServerRequired", "Please enter the address of a Jabber server."));
        return false;
      }
      return true;
    case TfrmNewAccountWizard::DetailsPage:
      return CheckDetails();
    default:
      return true;
  }
}

bool AccountWizardController::FinishExistingAccount() {
  const QString jid = wizard_.ExistingJID()->text().trimmed();
  const QString password = wizard_.ExistingPassword()->text();
  if (jid.isEmpty()) {
    wizard_.ShowError(Text("SJIDRequired", "Please enter your Jabber ID."));
    return false;
  }
  const qsizetype at = jid.indexOf(QLatin1Char('@'));
  QString server = at < 0 ? QString() : jid.mid(at + 1);
  if (const qsizetype slash = server.indexOf(QLatin1Char('/')); slash >= 0) server.truncate(slash);
  // Without a user and a server there is nothing to log in to.
  if (at <= 0 || server.isEmpty()) {
    wizard_.ShowError(Text("SInvalidJID", "Please enter a valid Jabber ID (for example, user@server)."));
    return false;
  }
  if (password.isEmpty()) {
    wizard_.ShowError(Text("SPasswordRequired", "Please enter a password."));
    return false;
  }
  if (password != wizard_.ExistingConfirm()->text()) {
    wizard_.ShowError(Text("SPasswordMismatch", "The passwords do not match. Please type them again."));
    return false;
  }
  const QString username = jid.left(at);
  // An existing profile for the same user@server is reused as stored, so the password typed here
  // is not written into it; only host and port change.
  if (auto existing = settings_.FindProfile(username + QLatin1Char('@') + server))
    settings_.currentProfile = existing;
  else
    settings_.currentProfile = NewProfile(username, server, password, settings_.SSL, newProfileLogin_);
  settings_.currentProfile->host = newProfileHost_;
  settings_.currentProfile->port = newProfilePort_;
  accountSetUp_ = true;
  // Only the existing-account path asks to connect at once.
  connectNow_ = true;
  return true;
}

bool AccountWizardController::CheckDetails() {
  QLineEdit* username = wizard_.Username();
  // The field may still have the focus, so the cut at "@" has not happened yet.
  if (const qsizetype at = username->text().indexOf(QLatin1Char('@')); at >= 0)
    username->setText(username->text().left(at));
  // Checked trimmed but left as typed; StartRegistration trims it when it builds the details.
  if (username->text().trimmed().isEmpty()) {
    wizard_.ShowError(Text("SUsernameRequired", "Please enter a user ID."));
    return false;
  }
  // Passwords are never trimmed, so spaces count and must match the confirmation.
  if (wizard_.Password()->text().isEmpty()) {
    wizard_.ShowError(Text("SPasswordRequired", "Please enter a password."));
    return false;
  }
  if (wizard_.Password()->text() != wizard_.Confirm()->text()) {
    wizard_.ShowError(Text("SPasswordMismatch", "The passwords do not match. Please type them again."));
    return false;
  }
  return true;
}

void AccountWizardController::OnPageEntered(int page) {
  if (page == TfrmNewAccountWizard::StartPage) {
    accountSetUp_ = false;
    connectNow_ = false;
  } else if (page == TfrmNewAccountWizard::ServerPage) {
    // Empties the server list until this fetch finishes, on each entry to the page.
    wizard_.ShowServers(false, {});
    fetcher_->Fetch(directoryLocation_, ProxyOf(client_));
  } else if (page == TfrmNewAccountWizard::CompletionPage) {
    StartRegistration();
  }
}

void AccountWizardController::StartRegistration() {
  RegistrationDetails details;
  details.username = wizard_.Username()->text().trimmed();
  details.server = wizard_.Server()->text().trimmed();
  details.password = wizard_.Password()->text();
  details.nickname = wizard_.Nickname()->text().trimmed();
  details.email = wizard_.Email()->text().trimmed();
  // With no default resource set, the program's name is used.
  details.resource = settings_.defaultResource.isEmpty() ? appName_ : settings_.defaultResource;
  // Always a fresh profile, replacing the current one even when a profile for this user@server
  // exists.
  settings_.currentProfile =
      NewProfile(details.username, details.server, details.password, settings_.SSL, newProfileLogin_);
  settings_.currentProfile->host = newProfileHost_;
  settings_.currentProfile->port = newProfilePort_;
  // Whatever the last connection used, the registration goes where, and logs in as, the new
  // profile says.
  ApplyServerAndLogin(client_, *settings_.currentProfile);

  // Replacing the pointer destroys any earlier session and with it its connections.
  session_ = std::make_unique<RegistrationSession>(client_, guard_);
  connect(session_.get(), &RegistrationSession::plainConnection, this, &AccountWizardController::OnPlainConnection);
  connect(session_.get(), &RegistrationSession::succeeded, this, &AccountWizardController::OnSucceeded);
  connect(session_.get(), &RegistrationSession::failed, this, &AccountWizardController::OnFailed);
  progress_ = 0;
  wizard_.ShowWaiting();
  // Repeats every kProgressTickMs, so one sweep from 0 back to 0 takes 101 ticks.
  progressTimer_->SetSingleShot(false);
  progressTimer_->Start(std::chrono::milliseconds(kProgressTickMs));
  // Started last, after the signals are connected, so a signal emitted during Start still reaches
  // this controller.
  session_->Start(details);
}

void AccountWizardController::OnPlainConnection() {
  auto* box = new QMessageBox(
      QMessageBox::Warning, wizard_.windowTitle(),
      Text("SRegisterUnencrypted",
           "The connection to this server is not encrypted. Your user ID and password would be sent so that "
           "others on the network could read them.\n\nDo you want to create the account anyway?"),
      QMessageBox::Yes | QMessageBox::No, &wizard_);
  box->setObjectName(QStringLiteral("plainConnectionBox"));
  box->setDefaultButton(QMessageBox::No);
  box->setTextFormat(Qt::PlainText);
  // Answered later, from the event loop: never a nested loop inside the engine's notification.
  connect(box, &QMessageBox::finished, this, [this, box](int) {
    // Deleted later because the box is still inside its own finished signal.
    box->deleteLater();
    if (!session_) return;
    // Anything but Yes, including closing the box, cancels the registration.
    if (box->clickedButton() == box->button(QMessageBox::Yes))
      session_->ContinueUnencrypted();
    else
      session_->Cancel();
  });
  box->open();
}

void AccountWizardController::OnSucceeded() {
  progressTimer_->Stop();
  wizard_.ShowResult(true, QString(), Text("SAccountCreateSuccess", "Your new account has been created."), QString());
  accountSetUp_ = true;
  // A new account is not connected to straight away: finished reports true, false.
  connectNow_ = false;
  // Accepting closes the dialog, which emits finished with the flags just set.
  wizard_.accept();
}

void AccountWizardController::OnFailed(RegistrationFailure cause, const QString& code, const QString& text) {
  // The wizard is left open, not accepted, so accountSetUp_ stays false.
  progressTimer_->Stop();
  wizard_.ShowResult(false, Text("SAccountCreateFailedTitle", "Account Not Created"),
                     Text("SAccountCreateFailed", "Your new account could not be created."),
                     FailureDetail(cause, code, text));
}

QString AccountWizardController::FailureDetail(RegistrationFailure cause, const QString& code,
                                               const QString& text) const {
  // Server words appear only when the server sent a code or a text; a code "409" with no text
  // still gives "Error 409: ".
  const QString serverWords =
      code.isEmpty() && text.isEmpty() ? QString() : Format("SErrorInfo", {code, text}, "Error %s: %s");
  auto withServerWords = [&](const QString& line) {
    return serverWords.isEmpty() ? line : line + QStringLiteral("\n") + serverWords;
  };
  switch (cause) {
    case RegistrationFailure::HostNotFound:
      // Host not found, a lost connection, a failed login and a cancel leave the server's words
      // out.
      return Format("SHostNotFound", {appName_}, "%s could not find the server.");
    case RegistrationFailure::ConnectionFailed:
      return withServerWords(Format("SConnectFailed", {appName_}, "%s could not connect to the server."));
    case RegistrationFailure::ConnectionLost:
      return Text("SConnectionResetByPeer", "The connection to the server was lost.");
    case RegistrationFailure::Refused:
      return withServerWords(Text("SRegistrationRefused", "The server refused to create the account."));
    case RegistrationFailure::Conflict:
      return withServerWords(Text("SRegistrationConflict", "This user ID is taken on this server."));
    case RegistrationFailure::LoginFailed:
      return Text("SRegistrationLoginFailed", "The account was created, but logging in with it failed.");
    case RegistrationFailure::CancelledByUser:
      return Text("SRegistrationCancelled", "The account was not created.");
  }
  // Reached only for a value outside the cases above.
  return {};
}

}  // namespace kestrum
