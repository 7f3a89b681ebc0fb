/*
 * Adapts the login form and the account wizard to callback-based ports. Each window keeps the
 * caller's completion callback and takes it out before calling it when its controller reports
 * finished. The destructors clear the callbacks before destroying the controllers, so teardown
 * answers nobody. The wizard's controller exists only after SetRegistrationGuard, and opening the
 * wizard before then throws.
 */
#include "main/AccountWindows.h"

#include <QWidget>

#include <stdexcept>

#include "accounts/AccountWizardController.h"
#include "accounts/LoginController.h"
#include "accounts/TLoginForm.h"
#include "accounts/TfrmNewAccountWizard.h"

namespace kestrum {

LoginDialogPrompt::LoginDialogPrompt(TSettings& settings, WindowGeometryStore* geometry, const QString& appName,
                                     QWidget* parent)
    : form_(std::make_unique<TLoginForm>(geometry, parent)),
      controller_(std::make_unique<LoginController>(*form_, settings, appName)) {
  // The controller is the connection's context, so the connection ends when the controller is
  // destroyed.
  QObject::connect(controller_.get(), &LoginController::finished, controller_.get(), [this](bool accepted) {
    // Taken first: the answer may ask for the dialog again.
    auto done = std::move(done_);
    done_ = nullptr;
    // The signup callback is cleared too, so a signup request after the answer reaches nobody.
    signup_ = nullptr;
    if (done) done(accepted);
  });
  QObject::connect(controller_.get(), &LoginController::signupRequested, controller_.get(), [this] {
    if (signup_) signup_();
  });
}

LoginDialogPrompt::~LoginDialogPrompt() {
  // Closing the form on the way out answers nobody.
  done_ = nullptr;
  controller_.reset();
}

void LoginDialogPrompt::AskLogin(std::function<void(bool accepted)> done, std::function<void()> signup) {
  if (form_->isVisible()) {
    // One dialog at a time: the newer request takes over the open one.
    done_ = std::move(done);
    signup_ = std::move(signup);
    form_->raise();
    form_->activateWindow();
    return;
  }
  done_ = std::move(done);
  signup_ = std::move(signup);
  controller_->Open();
}

void LoginDialogPrompt::CloseForSetUpAccount() {
  // A hidden form is left alone, so this does nothing when no login is being asked.
  if (form_->isVisible()) controller_->AccountSetUp();
}

AccountWizardWindow::AccountWizardWindow(TSettings& settings, IStanzer* engine, TimerFactory& timers,
                                         const QString& appName, QWidget* parent)
    : settings_(settings),
      engine_(engine),
      timers_(timers),
      appName_(appName),
      wizard_(std::make_unique<TfrmNewAccountWizard>(appName, parent)) {}

void AccountWizardWindow::SetRegistrationGuard(RegistrationGuard& guard) {
  // Calling this again replaces the controller, and the old connection goes away with the old
  // controller.
  controller_ = std::make_unique<AccountWizardController>(*wizard_, settings_, engine_, guard, timers_, appName_);
  QObject::connect(controller_.get(), &AccountWizardController::finished, controller_.get(),
                   [this](bool accountSetUp, bool connectNow) {
                     auto done = std::move(done_);
                     done_ = nullptr;
                     if (done) done(accountSetUp, connectNow);
                   });
}

AccountWizardWindow::~AccountWizardWindow() {
  done_ = nullptr;
  controller_.reset();
}

void AccountWizardWindow::ShowNewAccountWizard(std::function<void(bool accountSetUp, bool connectNow)> done) {
  // The second caller's callback is dropped uncalled.
  if (wizard_->isVisible()) {
    // Asked again (the login dialog's link) while it is open: the first request keeps its answer.
    wizard_->raise();
    wizard_->activateWindow();
    return;
  }
  if (!controller_) throw std::logic_error("The account wizard opened before the main controller was made");
  done_ = std::move(done);
  controller_->Open();
}

}  // namespace kestrum
