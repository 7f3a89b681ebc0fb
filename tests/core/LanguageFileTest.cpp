// The shipped data of the program folder: the language file has a text for every message key the
// program uses, with the placeholders the program fills in; the default settings and the country
// list load.
#include "core/IniFile.h"
#include "core/Localization.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/TextFormat.h"

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// One message key the program uses, with the placeholders its use needs.
struct KeyUse {
  QString key;
  TPlaceholderCount placeholders;
};

// Each line that is not empty and not '#' is a key, then optional sample text whose placeholders
// are counted. For example, "SFoo %s of %d" gives key SFoo and the text "%s of %d". If the file
// cannot be opened, the list is empty.
std::vector<KeyUse> ProgramKeys() {
  std::vector<KeyUse> keys;
  QFile file(QStringLiteral(KESTRUM_TEST_KEYS_FILE));
  if (!file.open(QIODevice::ReadOnly)) return keys;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    keys.push_back({words[0], CountPlaceholders(words.mid(1).join(' '))});
  }
  return keys;
}

QString EnglishFile() { return Paths::ProgramDir() + "/Languages/English.lng"; }

TEST(LanguageFileTest, EnglishHasATextForEveryKeyWithItsPlaceholders) {
  const std::vector<KeyUse> keys = ProgramKeys();
  // An unreadable or almost empty keys file fails here instead of passing with nothing checked.
  ASSERT_GT(keys.size(), 100u) << "cannot read " << KESTRUM_TEST_KEYS_FILE;
  const TIniFile english(EnglishFile());
  ASSERT_TRUE(english.SectionExists("Kestrum_Strings")) << EnglishFile().toStdString();
  for (const KeyUse& use : keys) {
    SCOPED_TRACE(use.key.toStdString());
    // ASSERT stops at the first missing key; SCOPED_TRACE names it.
    ASSERT_TRUE(english.ValueExists("Kestrum_Strings", use.key));
    const QString text = english.ReadString("Kestrum_Strings", use.key);
    EXPECT_FALSE(text.trimmed().isEmpty());
    const TPlaceholderCount found = CountPlaceholders(text);
    // Strings and numbers are compared separately, so a text with the right total but the wrong
    // kinds still fails.
    EXPECT_EQ(found.strings, use.placeholders.strings) << text.toStdString();
    EXPECT_EQ(found.numbers, use.placeholders.numbers) << text.toStdString();
  }
}

TEST(LanguageFileTest, EnglishIsFoundAndChosenFromTheProgramFolder) {
  kestrum::test::IsolatedHome home;
  TLocalization& l10n = TLocalization::Instance();
  // The localization instance is shared, so it is cleared before the scan and again at the end.
  l10n.Clear();
  l10n.ScanLanguages(Paths::ProgramDir());
  // The language is chosen by its primary ID written as hex text, "0x09" for 9.
  ASSERT_TRUE(l10n.ChooseLanguage("0x09", 0));
  EXPECT_EQ(l10n.Selected()->name, "English");
  EXPECT_EQ(l10n.Selected()->primaryLangID, 9);
  // No program key may come back as the text "ERROR".
  for (const KeyUse& use : ProgramKeys()) EXPECT_NE(LocalizedText(use.key), "ERROR") << use.key.toStdString();
  l10n.Clear();
}

TEST(LanguageFileTest, DefaultConfigAndCountryInfoLoad) {
  kestrum::test::IsolatedHome home;
  // Data and the autostart entry go into the isolated home; only the program files come from the
  // program folder.
  TSettings::Locations where;
  where.appName = "Kestrum";
  where.dataDir = home.MakeDir("data/Kestrum");
  where.programDir = Paths::ProgramDir();
  where.autostartEntry = home.Path("config/autostart/kestrum.desktop");
  TSettings settings(where);
  settings.Load();
  EXPECT_FALSE(settings.ConfigWasUnreadable());
  // What a new user gets: an element that is present is on, whatever it holds.
  const std::pair<const char*, bool TSettings::*> on[] = {
      {"closeMinimizes", &TSettings::closeMinimizes}, {"autoReconnect", &TSettings::autoReconnect},
      {"logMessages", &TSettings::logMessages},       {"autoAway", &TSettings::autoAway},
      {"enterSendsChat", &TSettings::enterSendsChat}, {"displayEmoticons", &TSettings::displayEmoticons},
  };
  // Member pointers let one loop check each flag while naming it in the failure message.
  for (const auto& [name, member] : on) EXPECT_TRUE(settings.*member) << name;
  const std::pair<const char*, bool TSettings::*> off[] = {
      {"autoConnect", &TSettings::autoConnect},     {"startMinimized", &TSettings::startMinimized},
      {"alwaysOnTop", &TSettings::alwaysOnTop},     {"showDebugWin", &TSettings::showDebugWin},
      {"autoAcceptSub", &TSettings::autoAcceptSub}, {"hideOfflineContacts", &TSettings::hideOfflineContacts},
      {"popupMsg", &TSettings::popupMsg},           {"popupChat", &TSettings::popupChat},
  };
  for (const auto& [name, member] : off) EXPECT_FALSE(settings.*member) << name;
  EXPECT_EQ(settings.autoAwayTime, 5);
  EXPECT_EQ(settings.autoXATime, 20);
  EXPECT_EQ(settings.colours.size(), 5);
  EXPECT_NE(settings.FindDefaultStatusMsg(3), nullptr);
  EXPECT_EQ(settings.defaultResource, "Kestrum");
  // Each country entry pairs a name with a code, and the United Kingdom must map to "44".
  EXPECT_GT(settings.countryList.size(), 150);
  const auto uk = std::find_if(settings.countryList.begin(), settings.countryList.end(),
                               [](const auto& entry) { return entry.first == "United Kingdom"; });
  ASSERT_NE(uk, settings.countryList.end());
  EXPECT_EQ(uk->second, "44");
}

}  // namespace
