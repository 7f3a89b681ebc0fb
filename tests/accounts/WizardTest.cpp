// The wizard's pages, their checks and the failures of a registration that never reaches a
// server, driven by the controls.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTcpServer>

#include "WizardFixture.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum::test {

namespace {

using kestrum::TfrmNewAccountWizard;

// The new-account choice is checked at first and leads to the server page, while the
// existing-account choice leads to the existing page, where Finish is shown. Going back and
// switching the choice proves it is read on every Next press, not fixed by the first pass.
TEST_F(WizardTest, PagesFollowTheChoiceOnTheStartPage) {
  EXPECT_EQ(wizard_->windowTitle(), "Account Setup Wizard");
  EXPECT_EQ(wizard_->currentId(), TfrmNewAccountWizard::StartPage);
  EXPECT_EQ(wizard_->currentPage()->title(), "Account Setup");
  EXPECT_EQ(wizard_->currentPage()->subTitle(),
            "Do you want to create a new Jabber account or use one you already have?");
  EXPECT_EQ(wizard_->buttonText(QWizard::NextButton), "&Next >");
  EXPECT_TRUE(Child<QRadioButton>("rbNewAccount")->isChecked());
  Press(QWizard::NextButton);
  EXPECT_EQ(wizard_->currentId(), TfrmNewAccountWizard::ServerPage);
  Press(QWizard::BackButton);
  Child<QRadioButton>("rbExistingAccount")->setChecked(true);
  Press(QWizard::NextButton);
  EXPECT_EQ(wizard_->currentId(), TfrmNewAccountWizard::ExistingPage);
  EXPECT_TRUE(wizard_->button(QWizard::FinishButton)->isVisible());
  // Back on the start page, the new-account path is open again.
  Press(QWizard::BackButton);
  Child<QRadioButton>("rbNewAccount")->setChecked(true);
  Press(QWizard::NextButton);
  EXPECT_EQ(wizard_->currentId(), TfrmNewAccountWizard::ServerPage);
}

// Each case breaks exactly one rule, and the cases follow the order the checks run: empty ID, then
// an ID without '@', then an empty password, then a confirmation that differs. A refused Finish
// stays on the page, reports no finish and selects no profile.
TEST_F(WizardTest, ExistingAccountChecksInOrder) {
  struct Case {
    const char* jid;
    const char* password;
    const char* confirm;
    const char* error;
  };
  const Case cases[] = {
      {"", "x", "x", "Please enter your Jabber ID."},
      {"nobody", "x", "x", "Please enter a valid Jabber ID (for example, user@server)."},
      {"me@host", "", "", "Please enter a password."},
      {"me@host", "one", "two", "The passwords do not match. Please type them again."},
  };
  Child<QRadioButton>("rbExistingAccount")->setChecked(true);
  Press(QWizard::NextButton);
  // All three fields are set on every pass, so the only fault left in them is the one the case is
  // about.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jid);
    wizard_->ExistingJID()->setText(c.jid);
    wizard_->ExistingPassword()->setText(c.password);
    wizard_->ExistingConfirm()->setText(c.confirm);
    Press(QWizard::FinishButton);
    // The error taken after Finish must be the case's own text, which also shows that checks later
    // in the order were not reached.
    EXPECT_EQ(TakeError(), c.error);
    EXPECT_EQ(wizard_->currentId(), TfrmNewAccountWizard::ExistingPage);
    EXPECT_EQ(finished_->count(), 0);
    EXPECT_FALSE(env_.settings->currentProfile);
  }
}

// A JID equal to a known profile's user@server makes that profile current, and finished reports
// {true, true}.
TEST_F(WizardTest, ExistingAccountSelectsAKnownProfileAndKeepsItsPassword) {
  auto known = AccountsEnvironment::Profile("alice", "a.example", "stored", true, false);
  env_.settings->profiles = {known};
  Child<QRadioButton>("rbExistingAccount")->setChecked(true);
  Press(QWizard::NextButton);
  wizard_->ExistingJID()->setText("alice@a.example");
  wizard_->ExistingPassword()->setText("typed");
  wizard_->ExistingConfirm()->setText("typed");
  Press(QWizard::FinishButton);
  ASSERT_EQ(finished_->count(), 1);
  EXPECT_EQ(finished_->at(0), QVariantList({true, true}));
  EXPECT_EQ(env_.settings->currentProfile, known);
  // The known profile keeps "stored" although "typed" was entered twice, so the typed password is
  // not written into an existing profile.
  EXPECT_EQ(known->password, "stored");
}

TEST_F(WizardTest, ExistingAccountMakesANewProfileWithTheGlobalSSLChoice) {
  env_.settings->SSL = true;
  Child<QRadioButton>("rbExistingAccount")->setChecked(true);
  Press(QWizard::NextButton);
  wizard_->ExistingJID()->setText("dave@d.example/Home");
  wizard_->ExistingPassword()->setText("pw");
  wizard_->ExistingConfirm()->setText("pw");
  Press(QWizard::FinishButton);
  ASSERT_EQ(finished_->count(), 1);
  const auto& profile = env_.settings->currentProfile;
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->name, "dave@d.example");
  EXPECT_EQ(profile->username, "dave");
  EXPECT_EQ(profile->server, "d.example");
  EXPECT_EQ(profile->password, "pw");
  EXPECT_TRUE(profile->savePassword);
  // The SSL choice is copied from the global setting, not asked for on the page.
  EXPECT_TRUE(profile->useSSL);
  // The new profile is current, but it is not added to the profile list.
  EXPECT_TRUE(env_.settings->profiles.empty());
}

TEST_F(WizardTest, ServerPageWantsAServer) {
  // The first Next leaves the start page, and the second one, with the server field still empty,
  // is refused on the server page.
  Press(QWizard::NextButton);
  Press(QWizard::NextButton);
  EXPECT_EQ(TakeError(), "Please enter the address of a Jabber server.");
  EXPECT_EQ(wizard_->currentId(), TfrmNewAccountWizard::ServerPage);
}

TEST_F(WizardTest, DetailsPageHintsCutsTheUserIDAndChecksInOrder) {
  Press(QWizard::NextButton);
  wizard_->Server()->setText("example.org");
  Press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), TfrmNewAccountWizard::DetailsPage);
  // Focus changes, and with them the hints, only reach a window that is shown and active.
  wizard_->show();
  wizard_->activateWindow();
  auto* hint = Child<QLabel>("lblHint");
  const std::pair<QLineEdit*, const char*> hints[] = {
      {wizard_->Nickname(), "The name other people see when you chat with them."},
      {wizard_->Username(), "Your user ID on the server. Together with the server name it forms your Jabber ID."},
      {wizard_->Password(), "Choose a password for your account. Keep it to yourself."},
      {wizard_->Confirm(), "Type your password again to make sure it is correct."},
      {wizard_->Email(), "Your e-mail address is stored in your public profile. It is optional."},
  };
  for (const auto& [field, text] : hints) {
    field->setFocus();
    // Lets the focus change be delivered before the hint label is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(hint->text(), text) << field->objectName().toStdString();
  }
  wizard_->Username()->setFocus();
  wizard_->Username()->setText("erin@elsewhere.example/Res");
  wizard_->Email()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(wizard_->Username()->text(), "erin");

  struct Case {
    const char* username;
    const char* password;
    const char* confirm;
    const char* error;
  };
  // "@server" gets the same message as an empty ID, since nothing stands before the '@'.
  const Case cases[] = {
      {"", "x", "x", "Please enter a user ID."},
      {"@server", "x", "x", "Please enter a user ID."},
      {"erin", "", "", "Please enter a password."},
      {"erin", "one", "two", "The passwords do not match. Please type them again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.username);
    wizard_->Username()->setText(c.username);
    wizard_->Password()->setText(c.password);
    wizard_->Confirm()->setText(c.confirm);
    Press(QWizard::NextButton);
    EXPECT_EQ(TakeError(), c.error);
    EXPECT_EQ(wizard_->currentId(), TfrmNewAccountWizard::DetailsPage);
  }
  // None of the refused Next presses started a registration.
  EXPECT_FALSE(guard_.registering);
}

// Failures before any server answers: each is told by its cause, and the flags are back.
TEST_F(WizardTest, ARegistrationThatReachesNoServerSaysWhy) {
  // Listening and then closing picks a local port that is free, so a connection there is refused
  // at once instead of left waiting.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const int closedPort = closed.serverPort();
  closed.close();  // nobody listens there any more: the connection is refused
  struct Case {
    const char* server;
    int port;
    const char* detail;
  };
  // The reserved .invalid domain never resolves, which gives the lookup failure, and the closed
  // port gives the refused connection.
  const Case cases[] = {
      {"no-such-host.invalid", 5222, "Kestrum could not find the server."},
      {"127.0.0.1", closedPort, "Kestrum could not connect to the server."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    // Each pass reopens the controller and sets the address the new profile will use before
    // registering.
    controller_->Open();
    controller_->SetNewProfileAddress(c.server, c.port);
    RegisterWith(c.server, "frank", "frank-pass");
    // While the attempt runs, Finish and Back are disabled, and the guard's registering flag is
    // set.
    ASSERT_EQ(wizard_->currentId(), TfrmNewAccountWizard::CompletionPage);
    EXPECT_TRUE(wizard_->Waiting());
    EXPECT_FALSE(wizard_->button(QWizard::FinishButton)->isEnabled());
    EXPECT_FALSE(wizard_->button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(guard_.registering);
    // Neither server ever answers, so the wait has to end on its own failure.
    ASSERT_TRUE(WaitFor([&] { return !wizard_->Waiting(); }));
    EXPECT_EQ(Child<QLabel>("lblResultTitle")->text(), "Account Not Created");
    EXPECT_EQ(Child<QLabel>("lblResult")->text(), "Your new account could not be created.");
    // Only the start of the detail text is fixed, and more may follow it.
    EXPECT_TRUE(Detail().startsWith(c.detail)) << Detail().toStdString();
    // A progress bar counts as visible only inside a shown wizard, so this fails only if both are
    // showing.
    EXPECT_FALSE(Child<QProgressBar>("prgWait")->isVisible() && wizard_->isVisible());
    EXPECT_TRUE(wizard_->button(QWizard::FinishButton)->isEnabled());
    EXPECT_TRUE(wizard_->button(QWizard::BackButton)->isEnabled());
    EXPECT_FALSE(guard_.registering);
    // A failed attempt does not finish the wizard, and the user can go back or finish by hand.
    EXPECT_EQ(finished_->count(), 0);
  }
}

// The engine still holds the host, port and login of the profile used last; the new account's
// domain is looked up instead, the login is the new profile's (automatic, no password in the
// clear), and the profile made for it names no host.
TEST_F(WizardTest, ARegistrationDoesNotGoWhereTheLastProfileWent) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  // The engine is set up on purpose like a profile used last: local host, the silent server's
  // port, legacy login and plain text allowed.
  auto login = engine_.As<IJCLoginSupport>();
  kapi::Check(login->put_ServerHost(kapi::ToBStr("127.0.0.1").Get()));
  kapi::Check(engine_->put_Port(silent.serverPort()));
  kapi::Check(login->put_LoginMethod(lmLegacy));
  kapi::Check(login->put_AllowPlainInClear(VARIANT_TRUE));
  // The doubled dot gives a domain that cannot be found, so no connection may come from the
  // lookup.
  RegisterWith("kestrum..invalid", "hank", "hank-pass");
  // The login method and plain-text setting are read at once after RegisterWith, before the wait
  // ends, so registering has already replaced the old login.
  EXPECT_EQ(kapi::ReadValue(login.Get(), &IJCLoginSupport::get_LoginMethod), lmAutomatic);
  EXPECT_EQ(kapi::ReadValue(login.Get(), &IJCLoginSupport::get_AllowPlainInClear), VARIANT_FALSE);
  ASSERT_TRUE(WaitFor([&] { return !wizard_->Waiting(); }));
  EXPECT_TRUE(Detail().startsWith("Kestrum could not find the server.")) << Detail().toStdString();
  // No connection reached the silent server, so the stale host and port were not used.
  EXPECT_FALSE(silent.hasPendingConnections());
  ASSERT_TRUE(env_.settings->currentProfile);
  EXPECT_EQ(env_.settings->currentProfile->host, "");
}

// The bar moves one step per tick, from 0 to 100 and then back to 0: 100 ticks give 100, the 101st
// gives 0 and the 102nd gives 1.
TEST_F(WizardTest, TheProgressBarStepsAndWrapsOnEachTick) {
  // A server that takes the connection and never answers: the wait goes on.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  controller_->SetNewProfileAddress("127.0.0.1", silent.serverPort());
  RegisterWith("127.0.0.1", "gina", "gina-pass");
  auto* bar = Child<QProgressBar>("prgWait");
  // Exactly one timer exists, the one that drives the bar, and the test fires it by hand instead
  // of waiting for real time.
  ASSERT_EQ(timers_.Timers().size(), 1u);
  auto* timer = timers_.Timers().front();
  for (int i = 0; i < 100; ++i) timer->Fire();
  EXPECT_EQ(bar->value(), 100);
  timer->Fire();
  EXPECT_EQ(bar->value(), 0);
  timer->Fire();
  EXPECT_EQ(bar->value(), 1);
  // Cancel while the server is asked: the attempt ends and the flags are back.
  Press(QWizard::CancelButton);
  // Cancel also stops the timer, so the bar does not go on ticking after the attempt ends.
  EXPECT_FALSE(guard_.registering);
  EXPECT_FALSE(timer->IsActive());
  ASSERT_EQ(finished_->count(), 1);
  // A cancelled wizard reports {false, false}, where a known-profile finish reports {true, true}.
  EXPECT_EQ(finished_->at(0), QVariantList({false, false}));
}

}  // namespace
}  // namespace kestrum::test
