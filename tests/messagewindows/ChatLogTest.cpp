// The chat log's entries in a real rich text control: each on its own line, the log ending with
// exactly one line break, names and time stamps in their colours. And the ROT13 button's text.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "messaging/ChatLog.h"
#include "messaging/MessageEntryTools.h"
#include "messaging/TExRichEdit.h"
#include "support/QtPrinters.h"

namespace kestrum::test {
namespace {

// One fixed moment for every entry, so the expected header can be rebuilt with ChatLog::TimeStamp
// from the very value the log was given.
const QDateTime kWhen(QDate(2026, 3, 7), QTime(9, 5, 2));

// Returns the foreground colour of the character at position. A cursor's charFormat is that of the
// character before it, so the cursor is set one past position; the const_cast exists only because
// QTextCursor takes a non-const document, and nothing is edited.
QColor ColourAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(position + 1);
  return cursor.charFormat().foreground().color();
}

// Each case appends the message under test and then an outgoing one. A missing or doubled break
// after the first entry therefore shows up between the two. Per entry the plain text must be name,
// time stamp, break, body, break.
TEST(ChatLogTest, AMessageEndsWithOneLineBreakWhetherOrNotItBroughtOne) {
  struct Case {
    const char* what;
    QString body;
    QString xhtml;
    QString shown;
  };
  const std::vector<Case> cases{
      {"plain", QStringLiteral("hi"), {}, QStringLiteral("hi\n")},
      {"plain ending in a line break", QStringLiteral("hi\n"), {}, QStringLiteral("hi\n")},
      {"two lines", QStringLiteral("a\nb"), {}, QStringLiteral("a\nb\n")},
      {"formatted", QStringLiteral("hi"), QStringLiteral("<body><em>hi</em></body>"), QStringLiteral("hi\n")},
      {"formatted ending in a break", QStringLiteral("hi"), QStringLiteral("<body>hi<br/></body>"),
       QStringLiteral("hi\n")},
      {"formatted that is not well-formed", QStringLiteral("plain <b"), QStringLiteral("<body>plain <b"),
       QStringLiteral("plain <b\n")},
  };
  for (const Case& c : cases) {
    TExRichEdit edit;
    ChatLog log(edit);
    log.AppendIncoming(QStringLiteral("Alice"), kWhen, c.body, c.xhtml);
    log.AppendOutgoing(QStringLiteral("Me"), kWhen, QStringLiteral("ok"), {});
    const QString header = ChatLog::TimeStamp(kWhen);
    // Name and stamp sit side by side with nothing between them, so any separator must come from
    // TimeStamp itself.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Alice") + header + u'\n' + c.shown + QStringLiteral("Me") + header +
                                      QStringLiteral("\nok\n"))
        << c.what;
  }
}

TEST(ChatLogTest, NamesTimeStampsAndStatusLinesHaveTheirColours) {
  TExRichEdit edit;
  ChatLog log(edit);
  log.AppendOutgoing(QStringLiteral("Me"), kWhen, QStringLiteral("hello"), {});
  log.AppendIncoming(QStringLiteral("Alice"), kWhen, QStringLiteral("hey"), {});
  log.AppendStatus(QStringLiteral("User has gone offline"));
  const QTextDocument& d = *edit.document();
  const QString text = d.toPlainText();
  EXPECT_EQ(ColourAt(d, text.indexOf(QStringLiteral("Me"))), ChatLog::kOwnNameColour);
  // The first '[' in the text is expected to open the first entry's time stamp.
  EXPECT_EQ(ColourAt(d, text.indexOf(u'[')), ChatLog::kTimeStampColour);
  // Body text without XHTML is black, so the colours of the name and the stamp must not run on
  // into the message.
  EXPECT_EQ(ColourAt(d, text.indexOf(QStringLiteral("hello"))), QColor(Qt::black));
  EXPECT_EQ(ColourAt(d, text.indexOf(QStringLiteral("Alice"))), ChatLog::kContactNameColour);
  EXPECT_EQ(ColourAt(d, text.indexOf(QStringLiteral("hey"))), QColor(Qt::black));
  EXPECT_EQ(ColourAt(d, text.indexOf(QStringLiteral("* User"))), ChatLog::kStatusColour);
  EXPECT_TRUE(text.endsWith(QStringLiteral("\n* User has gone offline\n")));
}

// A status text containing a line break still yields one line, because the break becomes a space:
// "* first second".
TEST(ChatLogTest, AStatusLineStaysOneLine) {
  TExRichEdit edit;
  ChatLog log(edit);
  log.AppendStatus(QStringLiteral("first\nsecond"));
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("* first second\n"));
}

// Letters move 13 places within their case, a to n and z to m, and since 13 + 13 = 26 a second
// pass brings each back. Digits, accented letters and symbols stay as they are. Each pair is
// checked in both directions.
TEST(Rot13Test, TurnsLettersOnlyAndTwiceGivesTheTextBack) {
  const std::vector<std::pair<QString, QString>> cases{
      {QStringLiteral("Hello, World!"), QStringLiteral("Uryyb, Jbeyq!")},
      {QStringLiteral("azAZ nmNM"), QStringLiteral("nmNM azAZ")},
      {QStringLiteral("1234 äöü ☺"), QStringLiteral("1234 äöü ☺")},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Rot13(in), out);
    EXPECT_EQ(Rot13(out), in);
  }
}

}  // namespace
}  // namespace kestrum::test
