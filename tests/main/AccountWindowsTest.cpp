// The real login dialog and account wizard behind the main controller's ports: each request is
// answered once, when its window closes, and the dialog's link reaches the wizard.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWizard>

#include <optional>
#include <stdexcept>

#include "accounts/RegistrationGuard.h"
#include "accounts/TLoginForm.h"
#include "accounts/TfrmNewAccountWizard.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "main/AccountWindows.h"
#include "support/FakeTimerFactory.h"
#include "support/program/SettingsInDir.h"

namespace kestrum::test {
namespace {

// A registration guard whose three calls do nothing. The wizard refuses to open until some guard
// is set, and this lets it open without a controller behind it.
class NoGuard final : public RegistrationGuard {
 public:
  void SetRegistrationFlag() override {}
  void ClearRegistrationFlag() override {}
  void SetDisconnectRequested() override {}
};

// Each test gets its own temporary directory with settings built inside it by SettingsInDir. The
// FakeTimerFactory is handed to the wizard, so no real timer runs.
class AccountWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // SettingsInDir needs a usable directory; without one the test stops here.
    ASSERT_TRUE(dir_.isValid());
    settings_ = SettingsInDir(dir_);
  }

  QTemporaryDir dir_;
  std::unique_ptr<TSettings> settings_;
  FakeTimerFactory timers_;
};

// One prompt object serves several requests in turn. The signup link calls only the second
// callback and leaves the request open. CloseForSetUpAccount answers an open request with false
// and does nothing when none is open. OK answers true and stores the typed account.
TEST_F(AccountWindows, TheLoginDialogAnswersOnceWhenItCloses) {
  LoginDialogPrompt login(*settings_, nullptr, QStringLiteral("Kestrum"), nullptr);
  std::vector<bool> answers;
  int signups = 0;
  login.AskLogin([&](bool accepted) { answers.push_back(accepted); }, [&] { ++signups; });
  TLoginForm& form = login.Form();
  ASSERT_TRUE(form.isVisible());

  form.findChild<QPushButton*>(QStringLiteral("btnSignup"))->click();
  EXPECT_EQ(signups, 1);
  EXPECT_TRUE(form.isVisible()) << "the dialog waits for the wizard";
  EXPECT_TRUE(answers.empty());

  // Closing for an account that the wizard set up counts as a refusal, so the pending request gets
  // false.
  login.CloseForSetUpAccount();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(answers, std::vector<bool>{false});
  login.CloseForSetUpAccount();
  EXPECT_EQ(answers, std::vector<bool>{false}) << "nothing open, nothing answered";

  // The same form is reused for a second request, and this one needs no signup callback.
  login.AskLogin([&](bool accepted) { answers.push_back(accepted); }, [] {});
  form.JID()->setEditText(QStringLiteral("amy@localhost"));
  form.Password()->setText(QStringLiteral("pw"));
  form.OkButton()->click();
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  ASSERT_TRUE(settings_->currentProfile);
  // Only the part of "amy@localhost" before the '@' becomes the username.
  EXPECT_EQ(settings_->currentProfile->username, QStringLiteral("amy"));
}

// The wizard answers only the request that opened it. A second ShowNewAccountWizard while it is
// open gets no answer, and Cancel answers the first one with (false, false).
TEST_F(AccountWindows, TheWizardAnswersTheRequestThatOpenedIt) {
  AccountWizardWindow wizard(*settings_, nullptr, timers_, QStringLiteral("Kestrum"), nullptr);
  EXPECT_THROW(wizard.ShowNewAccountWizard([](bool, bool) {}), std::logic_error) << "no guard yet";
  NoGuard guard;
  wizard.SetRegistrationGuard(guard);

  std::optional<std::pair<bool, bool>> first;
  bool secondAnswered = false;
  wizard.ShowNewAccountWizard([&](bool setUp, bool connectNow) { first = {setUp, connectNow}; });
  ASSERT_TRUE(wizard.Wizard().isVisible());
  // The login dialog's link pressed again while the wizard is open.
  wizard.ShowNewAccountWizard([&](bool, bool) { secondAnswered = true; });
  // Cancel is the only close in this test, so exactly one answer is expected.
  wizard.Wizard().button(QWizard::CancelButton)->click();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, std::make_pair(false, false));
  EXPECT_FALSE(secondAnswered);
}

}  // namespace
}  // namespace kestrum::test
