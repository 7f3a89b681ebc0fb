// kestrum-demo-profile writes an account the program then reads back as its own: the same
// folder, the same password cipher, the profile current and its password saved.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "core/Settings.h"
#include "support/IsolatedHome.h"

namespace kestrum {
namespace {

class DemoProfileTest : public ::testing::Test {
 protected:
  // Runs the tool with the password in its environment (unset when password is null).
  int Run(const QStringList& args, const QString& password) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (password.isNull())
      env.remove(QStringLiteral("KESTRUM_DEMO_PASSWORD"));
    else
      env.insert(QStringLiteral("KESTRUM_DEMO_PASSWORD"), password);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KESTRUM_DEMO_PROFILE), args);
    EXPECT_TRUE(tool.waitForFinished(30000));
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }

  std::unique_ptr<TSettings> Load() {
    auto settings = std::make_unique<TSettings>(TSettings::DefaultLocations(QStringLiteral("Kestrum")));
    settings->Load();
    return settings;
  }

  test::IsolatedHome home_;
};

TEST_F(DemoProfileTest, WrittenAccountIsTheCurrentProfileWithItsPasswordReadable) {
  ASSERT_EQ(Run({"Demo", "demo", "localhost", "--auto-connect"}, QStringLiteral("pä$$ <wörd>")), 0);

  const auto settings = Load();
  ASSERT_TRUE(settings->currentProfile);
  EXPECT_EQ(settings->currentProfile->name, "Demo");
  EXPECT_EQ(settings->currentProfile->username, "demo");
  EXPECT_EQ(settings->currentProfile->server, "localhost");
  EXPECT_EQ(settings->currentProfile->password, QStringLiteral("pä$$ <wörd>"));
  EXPECT_TRUE(settings->HasSavedPassword());
  EXPECT_TRUE(settings->autoConnect);
  // The password is never stored as typed.
  QFile config(settings->ConfigPath());
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  EXPECT_FALSE(config.readAll().contains("wörd"));
}

TEST_F(DemoProfileTest, SameNameReplacesTheProfileAndOthersStay) {
  ASSERT_EQ(Run({"Other", "other", "example.org"}, QStringLiteral("first")), 0);
  ASSERT_EQ(Run({"Demo", "demo", "localhost"}, QStringLiteral("old")), 0);
  ASSERT_EQ(Run({"Demo", "demo2", "localhost"}, QStringLiteral("new")), 0);

  const auto settings = Load();
  ASSERT_EQ(settings->profiles.size(), 2u);
  const auto demo = settings->FindProfile(QStringLiteral("Demo"));
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->username, "demo2");
  EXPECT_EQ(demo->password, "new");
  EXPECT_EQ(settings->currentProfile, demo);
  const auto other = settings->FindProfile(QStringLiteral("Other"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->password, "first");
  // Without --auto-connect the setting stays as it was.
  EXPECT_FALSE(settings->autoConnect);
}

TEST_F(DemoProfileTest, RefusesWithoutPasswordOrWithWrongArguments) {
  struct Case {
    QStringList args;
    QString password;
  };
  const Case cases[] = {
      {{"Demo", "demo", "localhost"}, QString()},  // no password variable
      {{"Demo", "demo"}, QStringLiteral("pw")},
      {{"Demo", "demo", "localhost", "extra"}, QStringLiteral("pw")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(Run(c.args, c.password), 2);
  }
  EXPECT_FALSE(QFile::exists(Load()->ConfigPath()));
}

}  // namespace
}  // namespace kestrum
