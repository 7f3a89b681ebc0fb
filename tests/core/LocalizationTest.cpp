/*
 * Tests the shared localization object: finding .lng files in a program folder's Languages
 * directory, choosing and remembering a language, and looking up translated texts. It also tests
 * the printf-style formatter that localized strings rely on. Each test writes language files into
 * an isolated home through AddLanguage and then calls Scan, which passes the program folder to
 * ScanLanguages on the single shared instance. That instance lives across tests, so the fixture
 * clears it on both construction and destruction. Without that, one test's languages and selection
 * would carry into the next.
 */
#include "core/Localization.h"

#include "core/HiveAccess.h"
#include "core/TextFormat.h"

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest() { TLocalization::Instance().Clear(); }
  ~LocalizationTest() override { TLocalization::Instance().Clear(); }

  // Builds an INI-style language file with CRLF line ends. An empty name leaves out the Name key,
  // and a negative primary leaves out both language IDs, so tests can reach the fallbacks. The
  // strings are appended as given after the Kestrum_Strings section header, so each one must bring
  // its own line end.
  void AddLanguage(const QString& file, const QString& name, int primary, const QString& strings = {}) {
    QString text = "[Language]\r\n";
    if (!name.isEmpty()) text += "Name=" + name + "\r\n";
    if (primary >= 0) text += QString("PrimaryLangID=%1\r\nSubLangID=1\r\n").arg(primary);
    text += "[Kestrum_Strings]\r\n" + strings;
    home_.WriteFile("program/Languages/" + file, text.toUtf8());
  }
  TLocalization& Scan() {
    TLocalization& l10n = TLocalization::Instance();
    l10n.ScanLanguages(home_.Path("program"));
    return l10n;
  }

  kestrum::test::IsolatedHome home_;
};

// Only .lng files count, so notes.txt is skipped even though it has a Language section. The
// expected order follows the file names, a- before b-, not the order the files were written. The
// file with neither Name nor PrimaryLangID reads as "No Name" with ID 0.
TEST_F(LocalizationTest, ScanningReadsEveryLanguageFile) {
  AddLanguage("b-German.lng", "Deutsch", 7);
  AddLanguage("a-Unnamed.lng", "", -1);
  home_.WriteFile("program/Languages/notes.txt", "[Language]\r\nName=Not a language\r\n");
  const QList<TKAPILanguage>& found = Scan().Languages();
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0].name, "No Name");
  EXPECT_EQ(found[0].primaryLangID, 0);
  EXPECT_EQ(found[1].name, "Deutsch");
  EXPECT_EQ(found[1].primaryLangID, 7);
  EXPECT_EQ(found[1].subLangID, 1);
  EXPECT_EQ(found[1].fileName, home_.Path("program/Languages/b-German.lng"));
}

// With no Languages folder at all, choosing fails even with a system ID, and lookups return the
// fixed not-initialised text rather than the key.
TEST_F(LocalizationTest, NoLanguageFolderGivesNoLanguages) {
  EXPECT_TRUE(Scan().Languages().isEmpty());
  EXPECT_FALSE(TLocalization::Instance().ChooseLanguage("", 9));
  EXPECT_EQ(LocalizedText("SAnything"), "Language not initialised");
}

TEST_F(LocalizationTest, ChoosingALanguage) {
  AddLanguage("1.lng", "English", 9);
  AddLanguage("2.lng", "German A", 7);
  AddLanguage("3.lng", "German B", 7);
  Scan();
  struct Case {
    const char* stored;
    int system;
    const char* expected;
  };
  // Each case gives the stored hive value and the system's primary language ID. Every case expects
  // ChooseLanguage to succeed, since with three languages loaded there is always a fallback. For
  // example, {"0x07", 9} parses to 7; both German files match, and the later one, 3.lng, is taken.
  const Case cases[] = {
      {"0x07", 9, "German B"},                       // the stored value wins; of two matches the last one found
      {"0x09", 7, "English"},  {"", 7, "German B"},  // no stored value: the system's language
      {"", 0x0c, "English"},                         // no match at all: the first language
      {"0x0c", 7, "English"},                        // a stored value that matches nothing: the first, not the system's
      {"junk", 7, "English"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(TLocalization::Instance().ChooseLanguage(c.stored, c.system)) << c.stored;
    EXPECT_EQ(TLocalization::Instance().Selected()->name, c.expected) << c.stored << " / " << c.system;
  }
}

// RememberLanguage stores the selected primary ID as hex text under the user hive. The
// argument-free ChooseLanguage then reads it back and overrides the English selection made just
// before it.
TEST_F(LocalizationTest, TheChoiceIsRememberedInTheUserHive) {
  AddLanguage("1.lng", "English", 9);
  AddLanguage("2.lng", "German", 7);
  TLocalization& l10n = Scan();
  ASSERT_TRUE(l10n.SelectLanguage(l10n.Languages()[1]));
  l10n.RememberLanguage();
  EXPECT_EQ(HiveAccess::ReadValue(HiveAccess::Hive::User, "Software\\Kestrum", "Language").toString(), "0x07");
  ASSERT_TRUE(l10n.SelectLanguage(l10n.Languages()[0]));
  ASSERT_TRUE(l10n.ChooseLanguage());
  EXPECT_EQ(l10n.Selected()->name, "German");
}

// Values are written with a lower-case 0x prefix and at least two hex digits. Parsing accepts an
// upper-case prefix and upper-case digits, and returns -1 for text that is not hex.
TEST_F(LocalizationTest, LanguageValueFormat) {
  EXPECT_EQ(TLocalization::FormatLanguageValue(7), "0x07");
  EXPECT_EQ(TLocalization::FormatLanguageValue(0x1d), "0x1d");
  EXPECT_EQ(TLocalization::ParseLanguageValue("0x1d"), 0x1d);
  EXPECT_EQ(TLocalization::ParseLanguageValue("0X0C"), 0x0c);
  EXPECT_EQ(TLocalization::ParseLanguageValue("zz"), -1);
}

// A record with no fileName cannot be loaded, so SelectLanguage returns false. The earlier
// selection and its strings stay in force.
TEST_F(LocalizationTest, SelectingARecordWithoutAFileDoesNothing) {
  AddLanguage("1.lng", "English", 9, "SHello=Hello\r\n");
  TLocalization& l10n = Scan();
  ASSERT_TRUE(l10n.SelectLanguage(l10n.Languages()[0]));
  TKAPILanguage fileless;
  fileless.name = "Nowhere";
  EXPECT_FALSE(l10n.SelectLanguage(fileless));
  EXPECT_EQ(l10n.Selected()->name, "English");
  EXPECT_EQ(LocalizedText("SHello"), "Hello");
}

// The backslash-n inside the file is a literal two-character escape, which lookup turns into CRLF.
// Before a language is chosen, every lookup gives the not-initialised text. Afterwards, an unknown
// key gives "ERROR" or the supplied default, an empty value stays empty rather than falling back,
// and keys match regardless of case.
TEST_F(LocalizationTest, TextLookup) {
  AddLanguage("1.lng", "English", 9,
              "STwoLines=First line\\nsecond line\r\n"
              "SFormat=%s has %d new messages\r\n"
              "SEmpty=\r\n");
  TLocalization& l10n = Scan();
  EXPECT_EQ(LocalizedText("STwoLines"), "Language not initialised");
  ASSERT_TRUE(l10n.ChooseLanguage("", 9));
  EXPECT_EQ(LocalizedText("STwoLines"), "First line\r\nsecond line");
  EXPECT_EQ(LocalizedText("SMissing"), "ERROR");
  EXPECT_EQ(LocalizedText("SMissing", "Default"), "Default");
  EXPECT_EQ(LocalizedText("SEmpty"), "");
  EXPECT_EQ(LocalizedText("stwolines"), "First line\r\nsecond line");
  EXPECT_EQ(LocalizedFormat("SFormat", {"Anna", 3}), "Anna has 3 new messages");
}

TEST(TextFormatTest, Placeholders) {
  struct Case {
    const char* format;
    QVariantList args;
    const char* expected;
  };
  // FormatText fills placeholders from the variant list in order and honours width, precision and
  // left alignment, with %% giving one percent sign. For example, %3.0f of 7.4 pads "7" to three
  // characters, and %0.1f rounds 1.26 to 1.3. A lone trailing % is kept as text.
  const Case cases[] = {
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%d%% done", {42}, "42% done"},
      {"%s: %d", {"n"}, "n: 0"},  // a missing argument does not crash
      {"no placeholders", {"x"}, "no placeholders"},
      {"%3.0f|%0.1f KB", {7.4, 1.26}, "  7|1.3 KB"},
      {"%5s|%-3s|", {"ab", "c"}, "   ab|c  |"},
      {"100%", {}, "100%"},
      {"%x", {255}, "ff"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;

  EXPECT_EQ(FormatText("%99999999999d|", {1}).size(), 1000);  // widths are capped

  // String and number placeholders are counted separately, two of each here, and an escaped %%
  // counts as neither.
  EXPECT_EQ(CountPlaceholders("%s tried %d times, %d%% of %s"), (TPlaceholderCount{2, 2}));
  EXPECT_EQ(CountPlaceholders("100%% plain"), (TPlaceholderCount{0, 0}));
}

}  // namespace
