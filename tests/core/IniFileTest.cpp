/*
 * Tests the INI reader and writer on a sample with CRLF lines, a comment before any section, and
 * values holding commas, percent signs, quotes and '='. The tests check lookup that ignores letter
 * case, fallbacks, writes that keep the layout, newline flattening, and a UTF-8 round trip through
 * a file.
 */
#include "core/IniFile.h"

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// "Name = English (UK)" has spaces around '=', which reading trims and rewriting drops.
const char* const kSample =
    "; comment before any section\r\n"
    "[Language]\r\n"
    "Name = English (UK)\r\n"
    "PrimaryLangID=9\r\n"
    "\r\n"
    "[Kestrum_Strings]\r\n"
    "SList=one, two, three\r\n"
    "SFormat=%s has %d%% left\r\n"
    "SQuoted=\"quoted\"\r\n"
    "SEquals=a=b\r\n"
    "\r\n"
    "[TLoginForm]\r\n"
    "Caption=Login\r\n";

TEST(IniFileTest, ReadsValuesVerbatimAndIgnoresCase) {
  TIniFile ini;
  ini.Parse(QString::fromUtf8(kSample));
  struct Case {
    const char* section;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"Language", "Name", "English (UK)"},
      {"language", "NAME", "English (UK)"},
      {"Kestrum_Strings", "SList", "one, two, three"},
      {"Kestrum_Strings", "SFormat", "%s has %d%% left"},
      {"Kestrum_Strings", "SQuoted", "\"quoted\""},
      {"Kestrum_Strings", "SEquals", "a=b"},
      {"Kestrum_Strings", "SMissing", "fallback"},
      {"NoSuchSection", "Name", "fallback"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.name, "fallback"), QString::fromUtf8(c.expected))
        << c.section << "/" << c.name;
  }
  EXPECT_EQ(ini.ReadInteger("Language", "PrimaryLangID", -1), 9);
  // A value that is not a number gives the default.
  EXPECT_EQ(ini.ReadInteger("Language", "Name", -1), -1);
  // Key names come back in file order.
  EXPECT_EQ(ini.ReadSection("Kestrum_Strings"), QStringList({"SList", "SFormat", "SQuoted", "SEquals"}));
}

TEST(IniFileTest, WritingKeepsCommentsOrderAndOtherSections) {
  TIniFile ini;
  ini.Parse(QString::fromUtf8(kSample));
  ini.WriteString("Language", "SubLangID", "2");           // new key in an existing section
  ini.WriteString("kestrum_strings", "SList", "changed");  // existing key, other case
  ini.WriteString("TMainForm", "Caption", "Main");         // new section
  // The new key goes after the last key and before the blank line. The section keeps its stored
  // spelling, and the new section is appended with no blank line before it.
  const QString expected = QString::fromUtf8(
      "; comment before any section\r\n"
      "[Language]\r\n"
      "Name=English (UK)\r\n"
      "PrimaryLangID=9\r\n"
      "SubLangID=2\r\n"
      "\r\n"
      "[Kestrum_Strings]\r\n"
      "SList=changed\r\n"
      "SFormat=%s has %d%% left\r\n"
      "SQuoted=\"quoted\"\r\n"
      "SEquals=a=b\r\n"
      "\r\n"
      "[TLoginForm]\r\n"
      "Caption=Login\r\n"
      "[TMainForm]\r\n"
      "Caption=Main\r\n");
  EXPECT_EQ(ini.ToText(), expected);
}

TEST(IniFileTest, ALineBreakInAValueCannotSplitTheEntry) {
  TIniFile ini;
  // Each line break, CRLF or LF, becomes one space, so the text reads back as "first second third"
  // and Next stays a key of its own.
  ini.WriteString("S", "Key", "first\r\nsecond\nthird");
  ini.WriteString("S", "Next", "x");
  TIniFile reread;
  reread.Parse(ini.ToText());
  EXPECT_EQ(reread.ReadSection("S"), QStringList({"Key", "Next"}));
  EXPECT_EQ(reread.ReadString("S", "Key"), "first second third");
}

TEST(IniFileTest, SavesAndLoadsUtf8) {
  kestrum::test::IsolatedHome home;
  const QString path = home.Path("lang.lng");
  TIniFile ini;
  ini.WriteString("Kestrum_Strings", "SGreeting", QString::fromUtf8("Grüße, 世界"));
  ASSERT_TRUE(ini.SaveAs(path));
  // The constructor loads the file; Load on a missing file returns false.
  const TIniFile reread(path);
  EXPECT_EQ(reread.ReadString("Kestrum_Strings", "SGreeting"), QString::fromUtf8("Grüße, 世界"));
  EXPECT_FALSE(TIniFile().Load(home.Path("missing.lng")));
}

}  // namespace
