// In-band registration through the wizard on the real servers: a new account is made, logs in
// and holds the nickname; a taken name is refused with the server's words; a connection
// without encryption asks first.
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>

#include <unistd.h>

#include <map>

#include "ServersEnv.h"
#include "WizardFixture.h"
#include "accounts/ProfileRequest.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum::test {
namespace {

// A name no earlier run has taken.
QString FreshName(const char* prefix) {
  // The counter is shared by every call in the process, so names are unique within a run, across
  // processes by pid and across runs by the millisecond clock, e.g. "new-123456789-4242-1".
  static int counter = 0;
  return QStringLiteral("%1-%2-%3-%4")
      .arg(QLatin1String(prefix))
      .arg(QDateTime::currentMSecsSinceEpoch())
      .arg(::getpid())
      .arg(++counter);
}

// One server under test: name labels the test and its printout, portKey is looked up in the
// servers' .env files, and login is handed to the controller.
struct ServerCase {
  const char* name;
  const char* portKey;
  TLoginMethod login;
};

// gtest uses this overload in failure output, so a case prints as its name only.
void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class RegistrationOnServer : public WizardTest, public testing::WithParamInterface<ServerCase> {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    const QString port = Setting(QString::fromLatin1(GetParam().portKey));
    // An ASSERT in SetUp ends the test here, before Configure, naming the missing key and the
    // folder searched.
    ASSERT_FALSE(port.isEmpty()) << "no " << GetParam().portKey << " in " << ServersDir().toStdString();
    Configure(port.toInt(), GetParam().login);
  }
  void Configure(int port, TLoginMethod login) {
    controller_->SetNewProfileAddress("localhost", port);
    // The engine is given the servers' ca/ca.pem as an extra CA file before any connection is
    // made.
    kapi::Check(engine_.As<IJCTrustSupport>()->put_ExtraCAFile(kapi::ToBStr(ServersDir() + "/ca/ca.pem").Get()));
    controller_->SetNewProfileLogin(login);
  }
  // True after success (finished fired) or after a failure, when the wizard has stopped waiting
  // and the guard no longer reports registering.
  bool Ended() { return finished_->count() > 0 || (!wizard_->Waiting() && !guard_.registering); }
  // The own profile as the server keeps it now.
  QString StoredNickname() {
    // A get request for the own profile goes over the engine's current connection; either answer
    // ends the wait, and Nickname is returned as it then stands.
    auto request = kapi::Make<TProfileRequest>();
    request->SetPacketType(pktGet);
    bool answered = false;
    request->onResult = [&](TInfoQuery&) { answered = true; };
    request->onError = [&](TInfoQuery&) { answered = true; };
    kapi::Check(engine_->SendPacket(request.Get()));
    // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that returns a
    // value.
    EXPECT_TRUE(WaitFor([&] { return answered; }));
    return request->Nickname;
  }
};

TEST_P(RegistrationOnServer, ANewAccountIsMadeAndLogsIn) {
  const QString username = FreshName("new");
  RegisterWith("localhost", username, "new-pass");
  ASSERT_TRUE(WaitFor([&] { return Ended(); })) << Detail().toStdString();
  ASSERT_EQ(finished_->count(), 1) << Detail().toStdString();
  // One finished signal with arguments true and false is the successful outcome.
  EXPECT_EQ(finished_->at(0), QVariantList({true, false}));
  EXPECT_FALSE(wizard_->isVisible());
  EXPECT_FALSE(guard_.registering);
  EXPECT_FALSE(guard_.disconnectRequested);
  // After success the connection stays up, unlike after a refusal.
  EXPECT_EQ(kapi::ReadValue(engine_.Get(), &IStanzer::get_Connected), VARIANT_TRUE);
  ASSERT_TRUE(env_.settings->currentProfile);
  // The new profile is named username@server, and its password is kept and saved.
  EXPECT_EQ(env_.settings->currentProfile->name, username + "@localhost");
  EXPECT_EQ(env_.settings->currentProfile->password, "new-pass");
  EXPECT_TRUE(env_.settings->currentProfile->savePassword);
  // RegisterWith filled in the nickname as "Nick " plus the username, so reading it back proves
  // the profile reached the server.
  EXPECT_EQ(StoredNickname(), "Nick " + username);
}

TEST_P(RegistrationOnServer, ATakenNameIsRefusedWithTheServersWords) {
  // The name "alice" is expected to exist already on each server, so the server refuses it.
  RegisterWith("localhost", "alice", "not-alices-password");
  ASSERT_TRUE(WaitFor([&] { return Ended(); }));
  EXPECT_EQ(finished_->count(), 0);
  EXPECT_EQ(Child<QLabel>("lblResultTitle")->text(), "Account Not Created");
  EXPECT_TRUE(Detail().startsWith("This user ID is already taken on this server.")) << Detail().toStdString();
  EXPECT_TRUE(Detail().contains("Error 409")) << Detail().toStdString();
  // On refusal the connection is asked to close and the engine ends disconnected.
  EXPECT_TRUE(guard_.disconnectRequested);
  EXPECT_FALSE(guard_.registering);
  EXPECT_EQ(kapi::ReadValue(engine_.Get(), &IStanzer::get_Connected), VARIANT_FALSE);
  // Back to change the name, and the second attempt goes through.
  Press(QWizard::BackButton);
  const QString username = FreshName("retry");
  wizard_->Username()->setText(username);
  Press(QWizard::NextButton);
  ASSERT_TRUE(WaitFor([&] { return finished_->count() > 0; })) << Detail().toStdString();
  EXPECT_EQ(env_.settings->currentProfile->name, username + "@localhost");
}

// Each server is run twice, once per setup: Automatic login on the regular ports and Modern on the
// default ports. The name generator yields test names such as .../Prosody.
INSTANTIATE_TEST_SUITE_P(
    Servers, RegistrationOnServer,
    testing::Values(ServerCase{"Ejabberd", "EJABBERD_C2S_PORT", TLoginMethod::Automatic},
                    ServerCase{"Prosody", "PROSODY_C2S_PORT", TLoginMethod::Automatic},
                    ServerCase{"EjabberdDefault", "EJABBERD_DEFAULT_C2S_PORT", TLoginMethod::Modern},
                    ServerCase{"ProsodyDefault", "PROSODY_DEFAULT_C2S_PORT", TLoginMethod::Modern}),
    [](const testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

// The old login's stream has no STARTTLS: the user is asked before anything is sent.
class PlainRegistration : public RegistrationOnServer {};

TEST_P(PlainRegistration, AsksFirstAndGoesOnOnlyWhenTheUserSaysSo) {
  // No first, so the second attempt starts while the end of the first is still on its way.
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    // Each round reopens the wizard and clears the spy, so counts and texts belong to this round
    // only.
    controller_->Open();
    finished_->clear();
    const QString username = FreshName("plain");
    RegisterWith("localhost", username, "plain-pass");
    QMessageBox* box = nullptr;
    // The failure message prints the page id, the detail text and the waiting flag to show where
    // the wizard stopped instead.
    ASSERT_TRUE(WaitFor([&] {
      box = wizard_->findChild<QMessageBox*>("plainConnectionBox");
      return box && box->isVisible();
    })) << wizard_->currentId()
        << " " << Detail().toStdString() << " waiting " << wizard_->Waiting();
    // Still waiting while the box is open: nothing has been sent yet.
    EXPECT_TRUE(wizard_->Waiting());
    box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
    ASSERT_TRUE(WaitFor([&] { return Ended(); }));
    if (agree) {
      ASSERT_EQ(finished_->count(), 1) << Detail().toStdString();
      EXPECT_EQ(finished_->at(0), QVariantList({true, false}));
    } else {
      EXPECT_EQ(finished_->count(), 0);
      // A No answer ends with this fixed detail text and the engine disconnected.
      EXPECT_EQ(Detail(), "The account was not created.");
      EXPECT_EQ(kapi::ReadValue(engine_.Get(), &IStanzer::get_Connected), VARIANT_FALSE);
    }
    // The engine is disconnected at the end of every round, whatever the answer was.
    kapi::Check(engine_->Disconnect());
  }
}

// Only the Legacy login is used here, on both servers.
INSTANTIATE_TEST_SUITE_P(Servers, PlainRegistration,
                         testing::Values(ServerCase{"Ejabberd", "EJABBERD_C2S_PORT", TLoginMethod::Legacy},
                                         ServerCase{"Prosody", "PROSODY_C2S_PORT", TLoginMethod::Legacy}),
                         [](const testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrum::test
