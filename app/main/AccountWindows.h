// The login dialog and the account wizard of the accounts folder behind the main controller's
// ports. Both are made once and opened without blocking; each answers its request when it closes.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "Kestrum_TLB.h"
#include "main/MainPorts.h"

class QWidget;

namespace kestrum {

class AccountWizardController;
class LoginController;
class RegistrationGuard;
class TfrmNewAccountWizard;
class TimerFactory;
class TLoginForm;
class TSettings;
class WindowGeometryStore;

class LoginDialogPrompt final : public LoginPrompt {
 public:
  LoginDialogPrompt(TSettings& settings, WindowGeometryStore* geometry, const QString& appName, QWidget* parent);
  ~LoginDialogPrompt() override;

  void AskLogin(std::function<void(bool accepted)> done, std::function<void()> signup) override;
  void CloseForSetUpAccount() override;

  TLoginForm& Form() { return *form_; }

 private:
  std::unique_ptr<TLoginForm> form_;
  std::unique_ptr<LoginController> controller_;
  std::function<void(bool)> done_;
  std::function<void()> signup_;
};

class AccountWizardWindow final : public WizardLauncher {
 public:
  AccountWizardWindow(TSettings& settings, IStanzer* engine, TimerFactory& timers, const QString& appName,
                      QWidget* parent);
  ~AccountWizardWindow() override;

  // The main controller, made after this window; the wizard opens only once it is given.
  void SetRegistrationGuard(RegistrationGuard& guard);

  void ShowNewAccountWizard(std::function<void(bool accountSetUp, bool connectNow)> done) override;

  TfrmNewAccountWizard& Wizard() { return *wizard_; }

 private:
  TSettings& settings_;
  IStanzer* engine_;
  TimerFactory& timers_;
  QString appName_;
  std::unique_ptr<TfrmNewAccountWizard> wizard_;
  std::unique_ptr<AccountWizardController> controller_;
  std::function<void(bool, bool)> done_;
};

}  // namespace kestrum
