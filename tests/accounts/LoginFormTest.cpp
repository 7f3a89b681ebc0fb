// The login dialog driven by its controls, as a user would, over a settings object.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "accounts/LoginController.h"
#include "accounts/TLoginForm.h"

using namespace kestrum;

namespace {

// Each test starts with two profiles and an open dialog. Alice has a saved password and SSL; bob
// has neither. The resources are Kestrum and Laptop, with Laptop the default, and the priority is
// 5. A spy records the controller's finished signal.
class LoginFormTest : public testing::Test {
 protected:
  void SetUp() override {
    auto& s = *env_.settings;
    s.profiles = {test::AccountsEnvironment::Profile("alice", "a.example", "alice-pass", true, true),
                  test::AccountsEnvironment::Profile("bob", "b.example", "", false, false)};
    s.currentProfile = s.profiles[0];
    s.resourceHistory = {"Kestrum", "Laptop"};
    s.defaultResource = "Laptop";
    s.priority = 5;
    // The form has no parent and is owned only by this unique_ptr.
    form_ = std::make_unique<TLoginForm>(nullptr);
    controller_ = std::make_unique<LoginController>(*form_, s, "Kestrum");
    // Each finished emission is recorded. Argument 0, read as bool, tells accept from cancel.
    finished_ = std::make_unique<QSignalSpy>(controller_.get(), &LoginController::finished);
    controller_->Open();
  }
  void TearDown() override {
    // Deletes message boxes a test left open, before the form itself goes.
    for (auto* box : form_->findChildren<QMessageBox*>()) delete box;
  }

  template <class T>
  T* Child(const char* name) {
    // Uses EXPECT rather than ASSERT, so a missing control is reported by name but the helper
    // still returns null.
    auto* child = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // Editing the text is typing; it does not select a listed entry.
  void TypeJID(const QString& text) { Child<QComboBox>("cboJID")->setEditText(text); }
  // The text of the error box the last Ok opened; empty when there was none.
  QString ErrorShown() {
    // Only a visible box named "errorBox" counts, so a closed box reads as no error.
    auto* box = form_->findChild<QMessageBox*>("errorBox");
    return box && box->isVisible() ? box->text() : QString();
  }

  // Members are destroyed in reverse order: the spy, then the controller, then the form, then the
  // environment. The controller therefore goes before the form and settings it was built over.
  test::AccountsEnvironment env_;
  std::unique_ptr<TLoginForm> form_;
  std::unique_ptr<LoginController> controller_;
  std::unique_ptr<QSignalSpy> finished_;
};

TEST_F(LoginFormTest, OpensWithTheCurrentProfileAndTheDefaultResource) {
  EXPECT_EQ(form_->windowTitle(), "Kestrum Login");
  EXPECT_TRUE(form_->isVisible());
  auto* jid = Child<QComboBox>("cboJID");
  // One entry for each listed profile.
  EXPECT_EQ(jid->count(), 2);
  EXPECT_EQ(jid->currentText(), "alice@a.example");
  EXPECT_EQ(Child<QLineEdit>("txtPassword")->text(), "alice-pass");
  EXPECT_EQ(Child<QLineEdit>("txtPassword")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(Child<QCheckBox>("chkSavePassword")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("chkSSL")->isChecked());
  EXPECT_EQ(Child<QComboBox>("cboResource")->currentText(), "Laptop");
  EXPECT_EQ(Child<QSpinBox>("spnPriority")->value(), 5);
  for (const char* name : {"cboJID", "txtPassword", "chkSavePassword", "chkSSL", "cboResource", "spnPriority", "btnOk",
                           "btnCancel", "btnAdvanced", "btnSignup", "btnConnectionSettings"})
    EXPECT_FALSE(Child<QWidget>(name)->accessibleName().isEmpty()) << name;
}

TEST_F(LoginFormTest, AdvancedTogglesTheResourcePartAndTheHeight) {
  auto* advanced = Child<QPushButton>("btnAdvanced");
  auto* resource = Child<QComboBox>("cboResource");
  // The form's own height constants, so the test does not fix pixel values.
  EXPECT_EQ(form_->height(), TLoginForm::kPlainHeight);
  EXPECT_FALSE(resource->isVisible());
  QTest::mouseClick(advanced, Qt::LeftButton);
  EXPECT_EQ(form_->height(), TLoginForm::kAdvancedHeight);
  EXPECT_TRUE(resource->isVisible());
  QTest::mouseClick(advanced, Qt::LeftButton);
  EXPECT_EQ(form_->height(), TLoginForm::kPlainHeight);
  EXPECT_FALSE(resource->isVisible());
}

TEST_F(LoginFormTest, ChoosingOrTypingAnAccountFillsOrClearsThePassword) {
  auto* jid = Child<QComboBox>("cboJID");
  // Choosing bob fills the password and both check boxes from his profile.
  jid->setCurrentIndex(1);  // bob: no saved password, no SSL
  EXPECT_EQ(Child<QLineEdit>("txtPassword")->text(), "");
  EXPECT_FALSE(Child<QCheckBox>("chkSavePassword")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>("chkSSL")->isChecked());
  jid->setCurrentIndex(0);
  EXPECT_EQ(Child<QLineEdit>("txtPassword")->text(), "alice-pass");
  // A typed ID that matches no profile clears the password. Ok stays enabled as long as the ID is
  // not empty.
  TypeJID("alice@a.example.org");
  EXPECT_EQ(Child<QLineEdit>("txtPassword")->text(), "");
  EXPECT_TRUE(Child<QPushButton>("btnOk")->isEnabled());
  TypeJID("");
  EXPECT_FALSE(Child<QPushButton>("btnOk")->isEnabled());
}

TEST_F(LoginFormTest, OkRefusesWhatCannotLogIn) {
  struct Case {
    const char* jid;
    const char* password;
    const char* error;
  };
  // An ID without '@' is refused as a JID. A valid ID with an empty password is refused for the
  // password.
  const Case cases[] = {
      {"alice", "secret", "Please enter a valid JID."},
      {"carol@c.example", "", "Please enter a password."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jid);
    TypeJID(c.jid);
    Child<QLineEdit>("txtPassword")->setText(c.password);
    QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
    EXPECT_EQ(ErrorShown(), c.error);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(finished_->count(), 0);
    // A refused Ok leaves the current profile pointing at alice's shared object.
    EXPECT_EQ(env_.settings->currentProfile, env_.settings->profiles[0]);
    // Removes this case's box, so the next case's ErrorShown sees only its own error.
    for (auto* box : form_->findChildren<QMessageBox*>()) delete box;
  }
}

TEST_F(LoginFormTest, ANewIDBecomesTheCurrentProfileButNotYetAListedOne) {
  QTest::mouseClick(Child<QPushButton>("btnAdvanced"), Qt::LeftButton);
  TypeJID("carol@c.example/Desk");
  Child<QLineEdit>("txtPassword")->setText("carol-pass");
  Child<QCheckBox>("chkSavePassword")->setChecked(true);
  Child<QCheckBox>("chkSSL")->setChecked(false);
  Child<QComboBox>("cboResource")->setEditText("Phone");
  Child<QSpinBox>("spnPriority")->setValue(-3);
  QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);

  ASSERT_EQ(finished_->count(), 1);
  // true marks an accepted dialog.
  EXPECT_TRUE(finished_->at(0).at(0).toBool());
  EXPECT_FALSE(form_->isVisible());
  const auto& s = *env_.settings;
  ASSERT_TRUE(s.currentProfile);
  EXPECT_EQ(s.currentProfile->name, "carol@c.example");
  EXPECT_EQ(s.currentProfile->username, "carol");
  EXPECT_EQ(s.currentProfile->server, "c.example");
  EXPECT_EQ(s.currentProfile->password, "carol-pass");
  EXPECT_TRUE(s.currentProfile->savePassword);
  EXPECT_FALSE(s.currentProfile->useSSL);
  // Still two listed profiles: carol is the current profile but was not added to the list.
  EXPECT_EQ(s.profiles.size(), 2u);
  // "Phone" is new, so it is appended to the history and becomes the default.
  EXPECT_EQ(s.resourceHistory, QStringList({"Kestrum", "Laptop", "Phone"}));
  EXPECT_EQ(s.defaultResource, "Phone");
  EXPECT_EQ(s.priority, -3);
}

TEST_F(LoginFormTest, AListedProfileTakesTheDialogsPasswordAndFlags) {
  Child<QComboBox>("cboJID")->setCurrentIndex(1);
  Child<QLineEdit>("txtPassword")->setText("bob-new");
  Child<QCheckBox>("chkSSL")->setChecked(true);
  QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
  ASSERT_EQ(finished_->count(), 1);
  const auto& s = *env_.settings;
  // Compares pointers: the current profile is bob's listed object itself, not a copy.
  EXPECT_EQ(s.currentProfile, s.profiles[1]);
  EXPECT_EQ(s.profiles[1]->password, "bob-new");
  // Bob's unchecked save box is kept, even though a new password was typed.
  EXPECT_FALSE(s.profiles[1]->savePassword);
  EXPECT_TRUE(s.profiles[1]->useSSL);
  // An unchanged resource is not added twice.
  EXPECT_EQ(s.resourceHistory, QStringList({"Kestrum", "Laptop"}));
}

// The advanced part shows each profile's server host and port and stores what the user types;
// a port without a host is not kept, as it would name nothing.
TEST_F(LoginFormTest, TheAdvancedPartShowsAndEditsTheServerAddress) {
  env_.settings->profiles[0]->host = "xmpp.a.example";
  env_.settings->profiles[0]->port = 5999;
  // Reopened so the dialog reads the host and port just set on alice.
  controller_->Open();
  QTest::mouseClick(Child<QPushButton>("btnAdvanced"), Qt::LeftButton);
  auto* jid = Child<QComboBox>("cboJID");
  auto* host = Child<QLineEdit>("txtHost");
  auto* port = Child<QSpinBox>("spnPort");
  EXPECT_TRUE(host->isVisible());
  EXPECT_FALSE(host->accessibleName().isEmpty());
  EXPECT_FALSE(port->accessibleName().isEmpty());
  EXPECT_EQ(host->text(), "xmpp.a.example");
  EXPECT_EQ(port->value(), 5999);
  jid->setCurrentIndex(1);  // bob names no host
  EXPECT_EQ(host->text(), "");
  EXPECT_EQ(port->value(), 0);
  // Port 0 is shown as the special text "Standard", not as a number.
  EXPECT_EQ(port->text(), "Standard");

  struct Case {
    const char* host;
    int port;
    const char* storedHost;
    int storedPort;
  };
  // The host is trimmed before storing. Port 0 is kept as the standard port. A port typed with an
  // empty host is stored as 0.
  const Case cases[] = {
      {" 127.0.0.1 ", 5299, "127.0.0.1", 5299},
      {"xmpp.b.example", 0, "xmpp.b.example", 0},
      {"", 5299, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    // Each Ok closed the dialog, so each case reopens it and chooses bob again.
    controller_->Open();
    jid->setCurrentIndex(1);
    Child<QLineEdit>("txtPassword")->setText("bob-pass");
    host->setText(c.host);
    port->setValue(c.port);
    QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
    const auto& bob = *env_.settings->profiles[1];
    EXPECT_EQ(bob.host, c.storedHost);
    EXPECT_EQ(bob.port, c.storedPort);
  }
}

// Each profile's login method and plain-password permission are shown when it is chosen, and
// what the user picks is stored with it on Ok. An ID without a profile starts from the safe
// defaults, whatever the profile shown before allowed.
TEST_F(LoginFormTest, TheAdvancedPartShowsAndStoresTheLoginMethodAndPlainPasswordPermission) {
  // Gives alice non-default values, so showing them cannot pass by accident.
  env_.settings->profiles[0]->loginMethod = TLoginMethod::Modern;
  env_.settings->profiles[0]->allowPlainInClear = true;
  controller_->Open();
  QTest::mouseClick(Child<QPushButton>("btnAdvanced"), Qt::LeftButton);
  auto* jid = Child<QComboBox>("cboJID");
  auto* method = Child<QComboBox>("cboLoginMethod");
  auto* plain = Child<QCheckBox>("chkAllowPlainInClear");
  EXPECT_TRUE(method->isVisible());
  EXPECT_TRUE(plain->isVisible());
  EXPECT_EQ(method->accessibleName(), "Login method:");
  EXPECT_EQ(plain->accessibleName(), "Allow password in the clear (without encryption)");
  ASSERT_EQ(method->count(), 3);
  EXPECT_EQ(method->itemText(0), "Automatic");
  // The item order fixes the mapping checked below: index 0 Automatic, 1 Legacy, 2 Modern.
  EXPECT_EQ(method->itemText(1), "Old method only (jabber:iq:auth)");
  EXPECT_EQ(method->itemText(2), "Modern only (SASL)");

  EXPECT_EQ(method->currentText(), "Modern only (SASL)");
  EXPECT_TRUE(plain->isChecked());
  jid->setCurrentIndex(1);  // bob: automatic, nothing in the clear
  EXPECT_EQ(method->currentText(), "Automatic");
  EXPECT_FALSE(plain->isChecked());
  jid->setCurrentIndex(0);
  // Alice, showing Modern and plain allowed, is current just before this. The unknown ID still
  // resets both controls.
  TypeJID("carol@c.example");
  EXPECT_EQ(method->currentText(), "Automatic");
  EXPECT_FALSE(plain->isChecked());

  struct Case {
    int profile;
    int methodIndex;
    bool allowPlain;
    TLoginMethod stored;
  };
  // Bob is set to Legacy, then to Modern with plain allowed. Alice is set back to Automatic
  // without plain.
  const Case cases[] = {
      {1, 1, false, TLoginMethod::Legacy},
      {1, 2, true, TLoginMethod::Modern},
      {0, 0, false, TLoginMethod::Automatic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "profile " << c.profile << " method " << c.methodIndex);
    controller_->Open();
    jid->setCurrentIndex(c.profile);
    Child<QLineEdit>("txtPassword")->setText("pass");
    method->setCurrentIndex(c.methodIndex);
    plain->setChecked(c.allowPlain);
    QTest::mouseClick(Child<QPushButton>("btnOk"), Qt::LeftButton);
    const auto& stored = *env_.settings->profiles[c.profile];
    EXPECT_EQ(stored.loginMethod, c.stored);
    EXPECT_EQ(stored.allowPlainInClear, c.allowPlain);
    // Opened again, the dialog shows what was stored.
    controller_->Open();
    jid->setCurrentIndex(c.profile);
    EXPECT_EQ(method->currentIndex(), c.methodIndex);
    EXPECT_EQ(plain->isChecked(), c.allowPlain);
  }
}

TEST_F(LoginFormTest, CancelAndTheWizardCloseItWithoutTouchingTheAccount) {
  // Signup only emits its signal; the dialog stays open until AccountSetUp.
  QSignalSpy signup(controller_.get(), &LoginController::signupRequested);
  QTest::mouseClick(Child<QPushButton>("btnSignup"), Qt::LeftButton);
  EXPECT_EQ(signup.count(), 1);
  Child<QLineEdit>("txtPassword")->setText("changed");
  // Finishing through the wizard reports false and drops the typed password: alice's stored one is
  // unchanged.
  controller_->AccountSetUp();
  ASSERT_EQ(finished_->count(), 1);
  EXPECT_FALSE(finished_->at(0).at(0).toBool());
  EXPECT_EQ(env_.settings->profiles[0]->password, "alice-pass");

  // Reopened after the wizard. Cancel then produces a second finished(false) and hides the dialog.
  controller_->Open();
  QTest::mouseClick(Child<QPushButton>("btnCancel"), Qt::LeftButton);
  ASSERT_EQ(finished_->count(), 2);
  EXPECT_FALSE(finished_->at(1).at(0).toBool());
  EXPECT_FALSE(form_->isVisible());
}

}  // namespace
