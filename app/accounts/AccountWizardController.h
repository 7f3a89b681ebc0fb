// What the account setup wizard does: the checks of each page, the server directory, the
// profile it makes current and, for a new account, the registration on the server.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "accounts/RegistrationSession.h"
#include "core/Settings.h"
#include "tlb/Jabber.h"

namespace kestrum {

class ServerDirectoryFetcher;
class TfrmNewAccountWizard;
class TSettings;
class Timer;
class TimerFactory;

class AccountWizardController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kProgressTickMs = 50;

  AccountWizardController(TfrmNewAccountWizard& wizard, TSettings& settings, IStanzer* client, RegistrationGuard& guard,
                          TimerFactory& timers, const QString& appName, QObject* parent = nullptr);
  ~AccountWizardController() override;

  // Where the server directory comes from (by default the machine hive's value).
  void SetServerDirectoryLocation(const QString& location) { directoryLocation_ = location; }
  // The host and port the profiles this wizard makes connect to (the registration too). By
  // default none: the server's domain is looked up.
  void SetNewProfileAddress(const QString& host, int port) {
    newProfileHost_ = host;
    newProfilePort_ = port;
  }
  // The login method of the profiles this wizard makes (the registration's too); by default
  // automatic.
  void SetNewProfileLogin(TLoginMethod method) { newProfileLogin_ = method; }
  void Open();

  RegistrationSession* Session() const { return session_.get(); }

 signals:
  // accountSetUp: the settings hold a current profile for it. connectNow: an existing account
  // was entered and the main window should connect; a new one is connected already.
  void finished(bool accountSetUp, bool connectNow);
  // The server page's directory arrived (ok) or failed, and the page shows that.
  void serverDirectoryDone(bool ok);

 private:
  bool ValidatePage(int page);
  bool FinishExistingAccount();
  bool CheckDetails();
  void OnPageEntered(int page);
  void StartRegistration();
  void OnPlainConnection();
  void OnSucceeded();
  void OnFailed(RegistrationFailure cause, const QString& code, const QString& text);
  QString FailureDetail(RegistrationFailure cause, const QString& code, const QString& text) const;

  TfrmNewAccountWizard& wizard_;
  TSettings& settings_;
  IStanzer* client_;
  RegistrationGuard& guard_;
  QString appName_;
  QString directoryLocation_;
  QString newProfileHost_;
  int newProfilePort_ = 0;
  TLoginMethod newProfileLogin_ = TLoginMethod::Automatic;
  std::unique_ptr<Timer> progressTimer_;
  std::unique_ptr<ServerDirectoryFetcher> fetcher_;
  std::unique_ptr<RegistrationSession> session_;
  int progress_ = 0;
  bool accountSetUp_ = false;
  bool connectNow_ = false;
};

}  // namespace kestrum
