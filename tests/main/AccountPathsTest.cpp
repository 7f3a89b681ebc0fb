// How the main controller reaches the login dialog and the account wizard, and how it stays out
// of the way of an in-band registration on its engine.
#include <QCoreApplication>

#include "MainFixture.h"

namespace kestrum::test {
namespace {

using namespace std::chrono_literals;

class AccountPaths : public MainFixture {
 protected:
  // A profile as the wizard leaves it for an existing account: password given and kept.
  void WizardSetsUpAccount() {
    UseProfile(QStringLiteral("localhost"), true);
    settings->currentProfile->username = QStringLiteral("wren");
  }
  bool Connects() { return ServerGot("<stream:stream"); }
};

TEST_F(AccountPaths, TheLoginDialogsAnswerDecidesWhetherToConnect) {
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted);
    UseProfile(QStringLiteral("localhost"), false);
    controller->Connect();
    ASSERT_EQ(login.asked, accepted ? 2 : 1);
    EXPECT_FALSE(controller->IsConnecting()) << "nothing starts before the dialog is answered";
    login.Answer(accepted);
    EXPECT_EQ(controller->IsConnecting(), accepted);
    EXPECT_EQ(notices.CountOf(QStringLiteral("SConnecting")), accepted ? 1 : 0);
  }
  EXPECT_TRUE(Connects());
}

struct WizardAnswer {
  const char* name;
  bool accountSetUp;
  bool connectNow;
  bool loginCloses;
  bool connects;
};
void PrintTo(const WizardAnswer& c, std::ostream* out) { *out << c.name; }

class SignupFromLogin : public AccountPaths, public ::testing::WithParamInterface<WizardAnswer> {};

TEST_P(SignupFromLogin, TheWizardsResultClosesTheDialogAndConnectsAnExistingAccount) {
  const auto& c = GetParam();
  UseProfile(QStringLiteral("localhost"), false);
  controller->Connect();
  ASSERT_TRUE(login.signup);
  login.signup();
  ASSERT_EQ(wizard.shown, 1);
  EXPECT_TRUE(login.done) << "the dialog stays open while the wizard runs";
  if (c.accountSetUp) WizardSetsUpAccount();
  wizard.Finish(c.accountSetUp, c.connectNow);

  EXPECT_EQ(login.closedForAccount, c.loginCloses ? 1 : 0);
  EXPECT_EQ(login.done == nullptr, c.loginCloses);
  EXPECT_EQ(login.asked, 1) << "a saved password needs no second question";
  EXPECT_EQ(controller->IsConnecting(), c.connects);
  if (c.connects) {
    EXPECT_TRUE(Connects());
    EXPECT_EQ(view.caption, QStringLiteral("wren"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SignupFromLogin,
                         ::testing::Values(WizardAnswer{"ExistingAccount", true, true, true, true},
                                           // Registered and logged in by the wizard already.
                                           WizardAnswer{"NewAccount", true, false, true, false},
                                           WizardAnswer{"Cancelled", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountPaths, FirstStartShowsTheWizardAndConnectsTheAccountEnteredThere) {
  controller->WindowShown();
  ASSERT_EQ(wizard.shown, 1);
  WizardSetsUpAccount();
  wizard.Finish(true, true);
  EXPECT_EQ(login.asked, 0);
  EXPECT_TRUE(Connects());
}

// The registration connects the engine itself, as the wizard does.
void ConnectAsRegistration(IStanzer* engine, LoopbackServer& server) {
  kapi::Check(engine->put_Port(server.Port()));
  kapi::Check(engine->Connect());
  ASSERT_TRUE(Until([&] { return server.Received().find("<stream:stream") != std::string::npos; }));
  server.Send(LoopbackServer::Header("r1"));
}

TEST_F(AccountPaths, WhileRegisteringAConnectionDoesNotLogIn) {
  UseProfile(QStringLiteral("localhost"), true);
  controller->ApplySettings();
  controller->SetRegistrationFlag();
  ConnectAsRegistration(engine.Get(), *server);
  // OnConnect has run once keep-alive is armed; the login would have gone out in it.
  ASSERT_TRUE(Until([&] { return ActiveTimer(60000ms) != nullptr; }));
  EXPECT_EQ(server->Received().find("jabber:iq:auth"), std::string::npos);
  EXPECT_EQ(notices.CountOf(QStringLiteral("SAuthorising")), 0);
}

TEST_F(AccountPaths, AFailedRegistrationIsNotRetriedAsALogin) {
  settings->autoReconnect = true;
  UseProfile(QStringLiteral("localhost"), true);
  for (const bool registering : {true, false}) {
    SCOPED_TRACE(registering);
    if (registering) controller->SetRegistrationFlag();
    controller->OnError(jcsCommHostNotFound);
    controller->ClearRegistrationFlag();
    EXPECT_EQ(ActiveTimer(10000ms) != nullptr, !registering);
    EXPECT_EQ(controller->LostByError(), !registering);
    EXPECT_EQ(notices.CountOf(QStringLiteral("SReconnectAttempt")), registering ? 0 : 1);
  }
}

TEST_F(AccountPaths, TheLateEndOfAFailedRegistrationDoesNotUndoTheLoginAfterIt) {
  // Not saved: the end of a connection forgets the password.
  UseProfile(QStringLiteral("localhost"), false);
  controller->ApplySettings();
  LoopbackServer registrationServer;
  controller->SetRegistrationFlag();
  ConnectAsRegistration(engine.Get(), registrationServer);
  ASSERT_TRUE(Until([&] { return ActiveTimer(60000ms) != nullptr; }));
  // The server refused: the registration ends its connection in order.
  controller->ClearRegistrationFlag();
  controller->SetDisconnectRequested();
  kapi::Check(engine->Disconnect());

  // The user logs in before the end of the registration's connection has been reported.
  controller->Connect();
  login.Answer(true);
  ASSERT_TRUE(controller->IsConnecting());
  ASSERT_TRUE(Connects());
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(controller->IsConnecting());
  EXPECT_EQ(settings->currentProfile->password, QStringLiteral("secret"));
  server->Send(LoopbackServer::Header("s1"));
  EXPECT_TRUE(ServerGot("jabber:iq:auth"));
  EXPECT_NE(ActiveTimer(60000ms), nullptr);
}

}  // namespace
}  // namespace kestrum::test
