// The account wizard with its controller over the real engine, timers fired by hand.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "accounts/AccountWizardController.h"
#include "accounts/TfrmNewAccountWizard.h"
#include "support/FakeTimerFactory.h"

namespace kestrum::test {

class WizardTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_ = AccountsEnvironment::NewEngine();
    wizard_ = std::make_unique<TfrmNewAccountWizard>("Kestrum");
    controller_ =
        std::make_unique<AccountWizardController>(*wizard_, *env_.settings, engine_.Get(), guard_, timers_, "Kestrum");
    controller_->SetServerDirectoryLocation({});
    finished_ = std::make_unique<QSignalSpy>(controller_.get(), &AccountWizardController::finished);
    controller_->Open();
  }
  void TearDown() override {
    controller_.reset();
    wizard_.reset();
    if (engine_) engine_->Disconnect();
  }

  template <class T>
  T* Child(const char* name) {
    auto* child = wizard_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  void Press(QWizard::WizardButton which) { wizard_->button(which)->click(); }
  // The error box the last step opened (its text), closing it; empty when none is open.
  QString TakeError() {
    QString text;
    for (auto* box : wizard_->findChildren<QMessageBox*>("errorBox")) {
      if (box->isVisible()) text = box->text();
      delete box;
    }
    return text;
  }
  // From the start page to the completion page with these details.
  void RegisterWith(const QString& server, const QString& username, const QString& password) {
    Press(QWizard::NextButton);
    wizard_->Server()->setText(server);
    Press(QWizard::NextButton);
    wizard_->Nickname()->setText("Nick " + username);
    wizard_->Username()->setText(username);
    wizard_->Password()->setText(password);
    wizard_->Confirm()->setText(password);
    wizard_->Email()->setText(username + "@mail.example");
    Press(QWizard::NextButton);
  }
  // The completion page's detail text.
  QString Detail() { return Child<QPlainTextEdit>("txtDetail")->toPlainText(); }

  AccountsEnvironment env_;
  RecordingGuard guard_;
  FakeTimerFactory timers_;
  kapi::ComPtr<IStanzer> engine_;
  std::unique_ptr<TfrmNewAccountWizard> wizard_;
  std::unique_ptr<AccountWizardController> controller_;
  std::unique_ptr<QSignalSpy> finished_;
};

}  // namespace kestrum::test
