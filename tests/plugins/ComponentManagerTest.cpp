/*
 * Checks how TKAPIServices finds, installs and uninstalls component libraries, using the per-test
 * hives that PluginTest sets up. FindComponentProgID is given good, plain, broken and non-library
 * files, and it must return a ProgID only for a working component. InstallComponent writes its
 * entry into the user hive only. The running services object therefore stays empty, and a second
 * services object picks the component up through LoadComponents. Refused installs and uninstalls
 * raise EKAPIComponentError with the text from the LocalText hook and leave the user hive's
 * component keys unchanged.
 */
#include "PluginTestEnvironment.h"
#include "core/Registry.h"

using namespace kestrum;

namespace {

using ComponentManagerTest = PluginTest;

TEST_F(ComponentManagerTest, FindComponentProgIDAnswersOnlyForComponentLibraries) {
  // A file with a library suffix but plain text content, so the lookup must reject it by content
  // and not by name.
  WriteFile(Path(QStringLiteral("text.so")), "not a library at all");
  struct Case {
    QString file;
    QString progID;
  } cases[] = {
      {QStringLiteral(TEST_COMPONENT_GOOD), QStringLiteral("KestrumTest.Good")},
      {QStringLiteral(TEST_COMPONENT_NEWER), QStringLiteral("KestrumTest.Newer")},  // the version is not checked
      {QStringLiteral(TEST_COMPONENT_PLAIN), QString()},                            // no component entry
      {QStringLiteral(TEST_COMPONENT_OBJECT), QString()},                           // object without IKAPIComponent
      {QStringLiteral(TEST_COMPONENT_BROKEN), QString()},                           // object cannot be created
      {Path(QStringLiteral("text.so")), QString()},
      {Path(QStringLiteral("missing.so")), QString()},
      {QString(), QString()},
  };
  // Each rejected case must give an empty QString without throwing; the streamed file name labels
  // the case that failed.
  for (const auto& c : cases) EXPECT_EQ(TKAPIServices::FindComponentProgID(c.file), c.progID) << c.file.toStdString();
}

TEST_F(ComponentManagerTest, InstallWritesAUserEntryThatLoadsAtTheNextStart) {
  auto services = NewServices();
  services->InstallComponent(QStringLiteral("KestrumTest.Good"), QStringLiteral("KestrumTest.Good"), true, true,
                             QString(), QStringLiteral(TEST_COMPONENT_GOOD));
  EXPECT_TRUE(services->Components().empty());  // not loaded in the running program

  const Registry user(Registry::Hive::User);
  const QString key = kComponentsKey + QStringLiteral("\\KestrumTest.Good");
  EXPECT_EQ(user.Value(key, QStringLiteral("Name")).toString(), QStringLiteral("KestrumTest.Good"));
  EXPECT_TRUE(user.ValueExists(key, QStringLiteral("Description")));
  EXPECT_EQ(user.Value(key, QStringLiteral("Visible")).toInt(), 1);
  EXPECT_EQ(user.Value(key, QStringLiteral("Removable")).toInt(), 1);
  EXPECT_FALSE(Registry(Registry::Hive::Machine).KeyExists(key));

  // A fresh services object acts as the next start: it reads the entry that the first object wrote
  // to the user hive.
  auto next = NewServices();
  next->LoadComponents();
  ASSERT_EQ(next->Components().size(), 1u);
  EXPECT_EQ(next->Components()[0].LoadStatus, lsLoaded);
  EXPECT_TRUE(next->Components()[0].Removable);
}

TEST_F(ComponentManagerTest, InstallAndUninstallRefuseWithTheLocalisedTexts) {
  auto services = NewServices();
  // Wrapping each key in angle brackets makes the expected message show which localised text key
  // was used, for example <SComponentNotInstalled>.
  services->LocalText = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
  const QString id = QStringLiteral("KestrumTest.Good");
  const QString lib = QStringLiteral(TEST_COMPONENT_GOOD);
  // Runs the action and returns the message of the EKAPIComponentError it throws, or a fixed
  // marker when it throws none; other exception types pass through and fail the test.
  const auto message = [](auto&& action) -> std::string {
    try {
      action();
    } catch (const EKAPIComponentError& e) {
      return e.what();
    }
    return "no EKAPIComponentError";
  };

  EXPECT_EQ(message([&] { services->UninstallComponent(id); }), "<SComponentNotInstalled>");
  services->InstallComponent(id, QStringLiteral("first"), true, true, QString(), lib);
  EXPECT_EQ(message([&] { services->InstallComponent(id, QStringLiteral("second"), true, true, QString(), lib); }),
            "<SComponentAlreadyInstalled>");
  EXPECT_EQ(Registry(Registry::Hive::User).Value(kComponentsKey + QStringLiteral("\\") + id, QStringLiteral("Name")),
            QStringLiteral("first"));  // the refused install wrote nothing

  // IDs that do not name one entry touch nothing.
  for (const QString& bad : {QString(), QStringLiteral("Kestrum\\Other"), QStringLiteral("a/b")}) {
    EXPECT_NE(message([&] { services->UninstallComponent(bad); }), "no EKAPIComponentError") << bad.toStdString();
    EXPECT_NE(message([&] { services->InstallComponent(bad, bad, true, true, QString(), lib); }),
              "no EKAPIComponentError")
        << bad.toStdString();
  }
  // After all the refused calls, the one installed entry is still the only subkey.
  EXPECT_EQ(Registry(Registry::Hive::User).SubKeys(kComponentsKey), QStringList{id});

  services->UninstallComponent(id);
  EXPECT_TRUE(Registry(Registry::Hive::User).SubKeys(kComponentsKey).isEmpty());
  EXPECT_EQ(message([&] { services->UninstallComponent(id); }), "<SComponentNotInstalled>");
}

}  // namespace
