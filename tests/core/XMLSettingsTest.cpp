/*
 * Tests TXMLSettings, a settings document read and written through a cursor: OpenSection or
 * EnterSection moves it to a child of the current element, LeaveSection moves it back, and every
 * Write or Read acts on children of the element under the cursor. The tests pin the exact text
 * form that is written, the conversions done when reading, round trips through a file, and the
 * file rules: failed loads leave the document as it was, and saves replace the file with
 * owner-only rights.
 */
#include "core/XMLSettings.h"

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kestrum;

namespace {

// The expected text shows the rules: a document built from scratch has the root "settings", a
// false bool writes nothing while a true one writes an empty element, attributes and text go on
// the element under the cursor, and a section left empty closes itself.
TEST(XMLSettingsTest, WritesTheIndentedFormWithCrLf) {
  TXMLSettings xml;
  xml.OpenSection("remote");
  xml.WriteInteger("priority", 5);
  xml.WriteBool("autoConnect", true);
  xml.WriteBool("alwaysOnTop", false);
  xml.WriteString("defaultEvent", "a<b & \"c\"");
  xml.OpenSection("statusMsgs");
  xml.OpenSection("item");
  xml.WriteAttribute("name", "Busy");
  xml.WriteAttribute("type", "5");
  xml.WriteBool("default", true);
  // Text on an element that also has children follows its start tag directly, and the children are
  // indented on the lines below it.
  xml.CurrentElement()->SetText("Do not disturb");
  xml.LeaveSection();
  xml.LeaveSection();
  xml.LeaveSection();
  xml.OpenSection("local");
  xml.LeaveSection();

  const QString expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<settings>\r\n"
      "  <remote>\r\n"
      "    <priority>5</priority>\r\n"
      "    <autoConnect/>\r\n"
      "    <defaultEvent>a&lt;b &amp; &quot;c&quot;</defaultEvent>\r\n"
      "    <statusMsgs>\r\n"
      "      <item name=\"Busy\" type=\"5\">Do not disturb\r\n"
      "        <default/>\r\n"
      "      </item>\r\n"
      "    </statusMsgs>\r\n"
      "  </remote>\r\n"
      "  <local/>\r\n"
      "</settings>\r\n";
  EXPECT_EQ(xml.ToText(), expected);
}

// Loading accepts any root name, EnterSection on a missing child fails without moving the cursor,
// and LeaveSection never moves above the root.
TEST(XMLSettingsTest, CursorRules) {
  TXMLSettings xml;
  xml.LoadFromText("<anything><remote><a>1</a><a>2</a></remote></anything>");
  EXPECT_EQ(xml.CurrentElement()->Name(), "anything");  // the root's name is not checked
  EXPECT_FALSE(xml.EnterSection("local"));
  EXPECT_EQ(xml.CurrentElement()->Name(), "anything");  // nothing pushed
  ASSERT_TRUE(xml.EnterSection("remote"));
  // With two children named "a", the first one, holding 1, is read.
  EXPECT_EQ(xml.ReadInteger("a"), 1);  // the first of two
  xml.LeaveSection();
  xml.LeaveSection();  // the root stays
  EXPECT_EQ(xml.CurrentElement()->Name(), "anything");
  // Reset drops the loaded tree and starts over with an empty "settings" root.
  xml.Reset();
  EXPECT_EQ(xml.CurrentElement()->Name(), "settings");
  EXPECT_TRUE(xml.CurrentElement()->AllChildren().empty());
}

TEST(XMLSettingsTest, ReadingRules) {
  TXMLSettings xml;
  xml.LoadFromText(
      "<settings>"
      "<flagFalse>false</flagFalse><flagEmpty/>"
      "<multi>line one\r\nline two\nend</multi>"
      "<num>42</num><neg>-7</neg><word>twelve</word><blank></blank><spaced> 8 </spaced>"
      "<escaped>&lt;&amp;&gt;&apos;&quot;</escaped>"
      "</settings>");
  // ReadBool only checks that the element exists, so the text "false" still reads as true.
  EXPECT_TRUE(xml.ReadBool("flagFalse"));  // presence is what counts
  EXPECT_TRUE(xml.ReadBool("flagEmpty"));
  EXPECT_FALSE(xml.ReadBool("missing"));
  // Line breaks are dropped without a replacement: "line one\r\nline two\nend" becomes "line
  // oneline twoend".
  EXPECT_EQ(xml.ReadString("multi"), "line oneline twoend");
  EXPECT_EQ(xml.ReadString("missing"), "");
  EXPECT_EQ(xml.ReadString("escaped"), "<&>'\"");
  struct Case {
    const char* name;
    int expected;
  };
  // ReadInteger falls back to 0 for text that is not a number, for empty text and for a missing
  // element, and accepts spaces around a number, so " 8 " reads as 8.
  for (const Case& c :
       {Case{"num", 42}, Case{"neg", -7}, Case{"word", 0}, Case{"blank", 0}, Case{"spaced", 8}, Case{"missing", 0}})
    EXPECT_EQ(xml.ReadInteger(c.name), c.expected) << c.name;
}

// Quotes, angle brackets, ampersands and non-ASCII letters must come back unchanged from both
// element text and attribute values.
TEST(XMLSettingsTest, FileRoundTripKeepsTextAndAttributes) {
  kestrum::test::IsolatedHome home;
  const QString path = home.Path("Config.xml");
  TXMLSettings xml;
  xml.OpenSection("local");
  xml.WriteString("proxyUser", QString::fromUtf8("Jörg \"the\" <user> & 'co'"));
  xml.OpenSection("iconSet");
  xml.WriteAttribute("name", "a & b \"c\"");
  xml.LeaveSection();
  xml.LeaveSection();
  xml.SaveToFile(path);

  TXMLSettings reread;
  ASSERT_TRUE(reread.LoadFromFile(path));
  ASSERT_TRUE(reread.EnterSection("local"));
  EXPECT_EQ(reread.ReadString("proxyUser"), QString::fromUtf8("Jörg \"the\" <user> & 'co'"));
  ASSERT_TRUE(reread.EnterSection("iconSet"));
  EXPECT_EQ(reread.CurrentElement()->Attribute("name"), "a & b \"c\"");
}

// A missing file is reported by returning false, without an exception.
TEST(XMLSettingsTest, MissingFileLeavesTheDocumentAlone) {
  kestrum::test::IsolatedHome home;
  TXMLSettings xml;
  xml.OpenSection("kept");
  EXPECT_FALSE(xml.LoadFromFile(home.Path("none.xml")));
  // The section opened before the failed load is still under the cursor, so nothing was replaced.
  EXPECT_EQ(xml.CurrentElement()->Name(), "kept");
}

TEST(XMLSettingsTest, BrokenFileRaisesAndLeavesTheDocumentAlone) {
  kestrum::test::IsolatedHome home;
  // An unclosed element, an empty file, text that is not XML, and two root elements.
  const char* broken[] = {"<settings><remote></settings>", "", "not xml at all", "<a></a><b/>"};
  for (const char* text : broken) {
    home.WriteFile("broken.xml", text);
    TXMLSettings xml;
    xml.OpenSection("kept");
    EXPECT_THROW(xml.LoadFromFile(home.Path("broken.xml")), TSettingsFileError) << text;
    EXPECT_EQ(xml.CurrentElement()->Name(), "kept") << text;
  }
}

// The old file has mode 0644; after the save it must have 0600 and hold the new content.
TEST(XMLSettingsTest, SaveReplacesTheFileOwnerOnlyAndLeavesNoTemporaryFile) {
  kestrum::test::IsolatedHome home;
  const QString dir = home.MakeDir("user");
  const QString path = dir + "/Config.xml";
  home.WriteFile("user/Config.xml", "old");
  ::chmod(QFile::encodeName(path).constData(), 0644);

  TXMLSettings xml;
  xml.WriteString("x", "new");
  xml.SaveToFile(path);

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // Masking with 0777 keeps only the permission bits of st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(kestrum::test::ReadAll(path).contains("<x>new</x>"));
  // Only Config.xml may be left in the folder, so whatever the save writes on the way has to be
  // gone afterwards.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"Config.xml"}));
}

// The save does not create missing folders and raises instead.
TEST(XMLSettingsTest, SaveIntoAMissingFolderRaises) {
  kestrum::test::IsolatedHome home;
  TXMLSettings xml;
  EXPECT_THROW(xml.SaveToFile(home.Path("no/such/folder/Config.xml")), TSettingsFileError);
}

// Characters 0x01 and 0x1b cannot appear in XML 1.0 text; they are dropped when writing, so
// "a\x01b\x1b" reads back as "ab".
TEST(XMLSettingsTest, ControlCharactersDoNotMakeTheFileUnreadable) {
  kestrum::test::IsolatedHome home;
  TXMLSettings xml;
  xml.WriteString("name", QString("a") + QChar(0x01) + "b" + QChar(0x1b));
  xml.SaveToFile(home.Path("c.xml"));
  TXMLSettings reread;
  ASSERT_NO_THROW(reread.LoadFromFile(home.Path("c.xml")));
  EXPECT_EQ(reread.ReadString("name"), "ab");
}

}  // namespace
