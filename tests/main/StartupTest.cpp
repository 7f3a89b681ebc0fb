// The real kestrum binary, off screen: its options, and one copy per user.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each test runs the built binary with its config, data and runtime folders inside a fresh
// temporary home, so its lock file and logs land there.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    // The runtime folder is made owner-only, the mode XDG_RUNTIME_DIR is expected to have.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  void TearDown() override {
    // Kills any copy still running so that none outlives the temporary home.
    for (auto* process : {&first, &second}) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
  }
  void Start(QProcess& process, const QStringList& arguments = {}) {
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KESTRUM_BINARY), arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
  }
  QString LockPath() const { return home.filePath(QStringLiteral("runtime/Kestrum Instant Messenger.lock")); }

  QTemporaryDir home;
  QProcessEnvironment environment;
  QProcess first;
  QProcess second;
};

TEST_F(Startup, VersionAndHelpAnswerWithoutADisplay) {
  // With neither a platform nor a display set, both options are answered before any window system
  // is reached.
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("DISPLAY"));
  Start(first, {QStringLiteral("--version")});
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_TRUE(first.readAllStandardOutput().startsWith("Kestrum 1.3.109 (Beta)"));
  Start(second, {QStringLiteral("--no-such-option")});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 2);
  EXPECT_TRUE(second.readAllStandardError().contains("--help"));
}

TEST_F(Startup, ASecondCopyIsRefusedWhileTheFirstRuns) {
  Start(first);
  const QString xmlLog = home.filePath(QStringLiteral("data/Kestrum/xml.log"));
  // Polls for at most 500 × 20 ms, ten seconds, until both the lock and the XML log exist.
  for (int i = 0; i < 500 && !(QFile::exists(LockPath()) && QFile::exists(xmlLog)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(QFile::exists(LockPath())) << first.readAllStandardError().toStdString();
  // The logs of the per-user folder exist, empty and owner-only.
  EXPECT_EQ(QFile::permissions(xmlLog) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The mask 0x7077 keeps Qt's owner, group and other bits and drops the current-user bits, so
  // only owner read and write may remain.
  EXPECT_EQ(QFile::permissions(LockPath()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  Start(second);
  // The refused copy is expected to exit with an error while the first keeps running.
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_NE(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardError().contains("already running"));
  EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
