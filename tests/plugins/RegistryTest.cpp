/*
 * Tests Registry, the INI-file store addressed by backslash-separated keys, against the per-test
 * hive files from PluginTest. It checks that hive paths follow the environment and that values
 * written and synced read back in a new object. It also checks how hand-written files in either
 * section layout list their subkeys, and that DeleteKey removes a subtree but not a sibling
 * sharing its prefix. Finally it checks that Sync throws when the file cannot be written and that
 * the build tree's machine hive lists each component fully.
 */
#include <QFile>

#include "PluginTestEnvironment.h"
#include "core/Registry.h"

using namespace kestrum;

namespace {

using RegistryTest = PluginTest;

TEST_F(RegistryTest, HivePathsFollowTheEnvironment) {
  EXPECT_EQ(Registry::HivePath(Registry::Hive::Machine), MachineHive());
  EXPECT_EQ(Registry::HivePath(Registry::Hive::User), UserHive());
  // Without KESTRUM_USER_HIVE, the user hive falls under the config folder of the isolated home.
  unsetenv("KESTRUM_USER_HIVE");
  EXPECT_EQ(Registry::HivePath(Registry::Hive::User), Path(QStringLiteral("config/Kestrum/registry.ini")));
  // A relative XDG_CONFIG_HOME is ignored, and the default .config folder under the home folder is
  // used instead.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(Registry::HivePath(Registry::Hive::User),
            QDir::homePath() + QStringLiteral("/.config/Kestrum/registry.ini"));
  unsetenv("KESTRUM_MACHINE_HIVE");
  // With neither variable set, only the suffix of the machine hive path is checked.
  EXPECT_TRUE(Registry::HivePath(Registry::Hive::Machine).endsWith(QStringLiteral("/etc/Kestrum/registry.ini")));
}

TEST_F(RegistryTest, ValuesWrittenUnderBackslashKeysReadBackInANewObject) {
  {
    Registry user(Registry::Hive::User);
    // The value holds a comma, quotes and a non-ASCII letter to check that they survive INI
    // escaping.
    user.SetValue(QStringLiteral("Software\\Kestrum\\Components\\A.B"), QStringLiteral("Name"),
                  QStringLiteral("Comma, \"quoted\" and é"));
    user.SetValue(QStringLiteral("Software\\Kestrum\\Components\\A.B"), QStringLiteral("Visible"), 1);
    user.Sync();
  }
  const Registry again(Registry::Hive::User);
  const QString key = QStringLiteral("Software\\Kestrum\\Components\\A.B");
  EXPECT_EQ(again.Value(key, QStringLiteral("Name")).toString(), QStringLiteral("Comma, \"quoted\" and é"));
  EXPECT_EQ(again.Value(key, QStringLiteral("Visible")).toInt(), 1);
  EXPECT_TRUE(again.ValueExists(key, QStringLiteral("Name")));
  EXPECT_FALSE(again.ValueExists(key, QStringLiteral("Removable")));
  EXPECT_TRUE(again.KeyExists(key));
  EXPECT_TRUE(again.KeyExists(QStringLiteral("Software\\Kestrum")));
  EXPECT_FALSE(again.KeyExists(QStringLiteral("Software\\Kestrum\\Components\\A")));  // a prefix is no key
  // A missing value gives the default passed in, here 7.
  EXPECT_EQ(again.Value(key, QStringLiteral("Missing"), 7).toInt(), 7);
}

// Files written by hand may use either section layout; subkeys come sorted by name.
TEST_F(RegistryTest, SubKeysOfHandWrittenFilesInBothLayouts) {
  WriteFile(MachineHive(),
            "[Software]\n"
            "Kestrum\\Components\\Zeta.C\\Name=z\n"
            "Kestrum\\Components\\Alpha.C\\Name=a\n"
            "Kestrum\\Components\\Alpha.C\\Deep\\Value=1\n"
            "Kestrum\\ClientID=X\n"
            "[Software\\Kestrum\\Components\\Mid.C]\n"
            "Name=m\n");
  const Registry machine(Registry::Hive::Machine);
  EXPECT_EQ(machine.SubKeys(kComponentsKey),
            (QStringList{QStringLiteral("Alpha.C"), QStringLiteral("Mid.C"), QStringLiteral("Zeta.C")}));
  EXPECT_EQ(machine.Value(QStringLiteral("Software\\Kestrum\\Components\\Mid.C"), QStringLiteral("Name")).toString(),
            QStringLiteral("m"));
  // A key that does not exist gives an empty list, not an error.
  EXPECT_TRUE(machine.SubKeys(QStringLiteral("Software\\Nothing")).isEmpty());
}

TEST_F(RegistryTest, DeleteKeyRemovesItsSubtreeOnly) {
  Registry user(Registry::Hive::User);
  user.SetValue(QStringLiteral("Software\\Kestrum\\Components\\One"), QStringLiteral("Name"), QStringLiteral("1"));
  // A nested key under One, which DeleteKey must remove along with One.
  user.SetValue(QStringLiteral("Software\\Kestrum\\Components\\One\\Sub"), QStringLiteral("V"), QStringLiteral("s"));
  user.SetValue(QStringLiteral("Software\\Kestrum\\Components\\OneMore"), QStringLiteral("Name"), QStringLiteral("2"));
  user.DeleteKey(QStringLiteral("Software\\Kestrum\\Components\\One"));
  user.Sync();
  const Registry again(Registry::Hive::User);
  EXPECT_EQ(again.SubKeys(kComponentsKey), QStringList{QStringLiteral("OneMore")});
}

TEST_F(RegistryTest, SyncReportsAFileThatCannotBeWritten) {
  // A plain file where the hive's parent folder should be makes the write fail.
  WriteFile(Path(QStringLiteral("blocker")), "a file where a folder should be");
  setenv("KESTRUM_USER_HIVE", Path(QStringLiteral("blocker/registry.ini")).toLocal8Bit().constData(), 1);
  Registry user(Registry::Hive::User);
  user.SetValue(QStringLiteral("Software\\Kestrum"), QStringLiteral("ClientID"), QStringLiteral("X"));
  EXPECT_THROW(user.Sync(), kapi::Error);
}

// The build writes the machine hive of the build tree in the layout Registry reads.
TEST_F(RegistryTest, TheBuildTreeMachineHiveListsEveryComponentCompletely) {
  const QString hive = BuildTreeMachineHive();
  // This value was read from the environment before the fixture replaced it; it is empty when the
  // test was started without a build tree hive.
  ASSERT_FALSE(hive.isEmpty());
  ASSERT_TRUE(QFile::exists(hive)) << hive.toStdString();
  setenv("KESTRUM_MACHINE_HIVE", hive.toLocal8Bit().constData(), 1);
  const Registry machine(Registry::Hive::Machine);
  const QStringList ids = machine.SubKeys(kComponentsKey);
  for (const QString& id : ids) {
    SCOPED_TRACE(id.toStdString());
    const QString key = kComponentsKey + QLatin1Char('\\') + id;
    EXPECT_TRUE(id.endsWith(QStringLiteral(".KAPIComponent")));
    EXPECT_FALSE(machine.Value(key, QStringLiteral("Name")).toString().isEmpty());
    EXPECT_TRUE(machine.ValueExists(key, QStringLiteral("Description")));
    EXPECT_EQ(machine.Value(key, QStringLiteral("Visible")).toInt(), 1);
    EXPECT_TRUE(machine.ValueExists(key, QStringLiteral("Removable")));
    EXPECT_EQ(machine.Value(key, QStringLiteral("Removable")).toInt(), 0);
    const QString library = machine.Value(key, QStringLiteral("Library")).toString();
    EXPECT_TRUE(QDir::isAbsolutePath(library)) << library.toStdString();
    EXPECT_TRUE(library.endsWith(QStringLiteral(".so"))) << library.toStdString();
  }
}

}  // namespace
