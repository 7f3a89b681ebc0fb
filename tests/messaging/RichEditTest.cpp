/*
 * Tests IsOpenableLink and how TExRichEdit handles links. The table expects http and https
 * addresses (in any letter case), mailto and xmpp to open. It rejects other schemes, a scheme with
 * nothing after it, and text with no scheme. The fixture shows the edit and waits until it is
 * exposed, so cursorRect gives real positions and PointAt can click the middle of a character. The
 * tests check that only openable links emit linkActivated and that a typed address becomes a
 * styled link that is sent as plain text and loses its styling when edited away. They also check
 * that formatting is written as escaped XHTML.
 */
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "messaging/LinkRules.h"
#include "messaging/TExRichEdit.h"
#include "support/QtPrinters.h"

using namespace kestrum;

namespace {

TEST(LinkRules, OnlyWebMailAndChatAddressesOpen) {
  struct Case {
    const char* text;
    bool openable;
  };
  for (const Case& c :
       {Case{"http://example.org/", true}, Case{"HTTPS://example.org/a?b#c", true},
        Case{"mailto:romeo@example.net", true}, Case{"xmpp:juliet@example.com?message", true},
        Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false}, Case{"data:text/html,<b>x</b>", false},
        Case{"ftp://example.org/", false}, Case{"http://", false}, Case{"mailto:", false}, Case{"h", false},
        Case{"", false}, Case{"example.org", false}})
    EXPECT_EQ(IsOpenableLink(QString::fromUtf8(c.text)), c.openable) << c.text;
}

class RichEditTest : public testing::Test {
 protected:
  void SetUp() override {
    edit_.resize(400, 200);
    edit_.show();
    // cursorRect only gives laid-out positions once the window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit_));
  }
  // The middle of the character at a position, in viewport coordinates.
  QPoint PointAt(int position) {
    QTextCursor cursor(edit_.document());
    cursor.setPosition(position);
    const QRect before = edit_.cursorRect(cursor);
    cursor.setPosition(position + 1);
    // The midpoint between the cursor before and after the character lands inside that character.
    return QPoint((before.left() + edit_.cursorRect(cursor).left()) / 2, before.center().y());
  }
  void Click(int position) { QTest::mouseClick(edit_.viewport(), Qt::LeftButton, {}, PointAt(position)); }

  TExRichEdit edit_;
};

TEST_F(RichEditTest, ClickingAnOpenableLinkReportsItAndOthersAreText) {
  edit_.setReadOnly(true);
  edit_.AppendXhtml("<body><a href='https://example.org/x'>site</a> and <a href='file:///etc/passwd'>file</a></body>");
  QSignalSpy clicked(&edit_, &TExRichEdit::linkActivated);
  // "site" covers positions 0 to 3 and "file" covers 9 to 12, so 1 and 11 fall inside each word.
  Click(1);
  Click(11);  // "file": plain text
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toUrl(), QUrl("https://example.org/x"));
}

TEST_F(RichEditTest, ATypedAddressBecomesALinkAndIsSentAsText) {
  edit_.setFocus();
  QTest::keyClicks(&edit_, "see https://example.org/a, then");
  QTextCursor probe(edit_.document());
  // A cursor's format is that of the character before it, so position 5 reads the "h" of the
  // address.
  probe.setPosition(5);  // after "see h"
  EXPECT_EQ(probe.charFormat().anchorHref(), "https://example.org/a");
  EXPECT_TRUE(probe.charFormat().fontUnderline());
  EXPECT_EQ(probe.charFormat().foreground().color(), edit_.palette().color(QPalette::Link));
  // The comma ends the detected address, so the text after it has neither an anchor nor the link
  // colour.
  probe.setPosition(27);  // after the comma
  EXPECT_FALSE(probe.charFormat().isAnchor());
  EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
  probe.movePosition(QTextCursor::End);
  EXPECT_FALSE(probe.charFormat().isAnchor()) << "typing on after the address";
  EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
  // The link is written out as its text alone, with no anchor markup.
  EXPECT_EQ(edit_.Xhtml(), "<body>see https://example.org/a, then</body>");

  QSignalSpy clicked(&edit_, &TExRichEdit::linkActivated);
  // Position 8 lies inside the address.
  Click(8);
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toUrl(), QUrl("https://example.org/a"));

  // Editing the address away takes the link off.
  QTextCursor cursor(edit_.document());
  cursor.setPosition(4);
  // Removing positions 4 to 12 leaves "example.org/a", which has no scheme, so both the anchor and
  // its foreground colour must go.
  cursor.setPosition(12, QTextCursor::KeepAnchor);  // "https://"
  cursor.removeSelectedText();
  probe.setPosition(5);
  EXPECT_FALSE(probe.charFormat().isAnchor());
  EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::ForegroundBrush)) << "nor its colour";
}

TEST_F(RichEditTest, FormattedTextComesOutAsXhtml) {
  // A fixed font makes the family and size in the written span predictable.
  QFont base("DejaVu Sans");
  base.setPointSize(10);
  edit_.document()->setDefaultFont(base);
  edit_.setFocus();
  QTest::keyClicks(&edit_, "a ");
  edit_.setFontWeight(QFont::Bold);
  QTest::keyClicks(&edit_, "<b>");
  edit_.setFontWeight(QFont::Normal);
  edit_.setTextColor(QColor(0x12, 0x34, 0x56));
  QTest::keyClick(&edit_, Qt::Key_Return);
  QTest::keyClicks(&edit_, "'c'");
  // The bold run becomes <strong> with its angle brackets escaped. The Return key gives <br/>.
  // After the colour change, the run is written as a span carrying font family, size and colour,
  // with its quotes as &apos;.
  EXPECT_EQ(
      edit_.Xhtml(),
      R"(<body>a <strong>&lt;b&gt;</strong><br/><span style="font-family:DejaVu Sans;font-size:10pt;color:#123456">&apos;c&apos;</span></body>)");
}

}  // namespace
