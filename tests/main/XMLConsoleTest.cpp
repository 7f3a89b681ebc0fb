// The XML console form, driven through its widgets.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "main/MainWindowView.h"
#include "main/TXMLConsoleForm.h"

namespace kestrum {
namespace {

// Finds a button by its object name, or null if the form has none.
QPushButton* Button(QWidget& form, const char* name) { return form.findChild<QPushButton*>(QLatin1String(name)); }

TEST(XMLConsole, KeepsTheLast100LinesAsPlainTextColouredByDirection) {
  TXMLConsoleForm form(nullptr);
  // Even lines pass true: the last, 104, is even and is expected red; the first kept, 5, is odd
  // and is expected blue.
  for (int i = 0; i < 105; ++i) form.AppendLine(QStringLiteral("RECV: <b>%1</b>").arg(i), i % 2 == 0);
  QTextDocument* document = form.Output()->document();
  EXPECT_EQ(document->blockCount(), 100);
  EXPECT_EQ(document->firstBlock().text(), QStringLiteral("RECV: <b>5</b>"));
  EXPECT_EQ(document->lastBlock().text(), QStringLiteral("RECV: <b>104</b>"));
  // Markup from the server is text, never formatting.
  EXPECT_FALSE(document->lastBlock().begin().fragment().charFormat().font().bold());
  EXPECT_EQ(document->lastBlock().begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
  EXPECT_EQ(document->firstBlock().begin().fragment().charFormat().foreground().color(), QColor(Qt::blue));
}

TEST(XMLConsole, TemplatesFillTheInputAndSendHandsItOnUnchanged) {
  TXMLConsoleForm form(nullptr);
  QSignalSpy sent(&form, &TXMLConsoleForm::sendRequested);
  struct Case {
    const char* button;
    const char* startsWith;
  };
  // Each template replaces the input; only its start is checked.
  for (const Case& c : {Case{"btnIQ", "<iq to=\"\" id=\"\" type=\"\">"}, Case{"btnMessage", "<message to=\"\""},
                        Case{"btnPresence", "<presence to=\"\" type=\"\"/>"}}) {
    Button(form, c.button)->click();
    EXPECT_TRUE(form.Input()->toPlainText().startsWith(QLatin1String(c.startsWith))) << c.button;
  }
  // The leading spaces and trailing newline show that Send hands the text on untrimmed.
  form.Input()->setPlainText(QStringLiteral("  <presence/>\n"));
  Button(form, "btnSend")->click();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0][0].toString(), QStringLiteral("  <presence/>\n"));

  form.AppendLine(QStringLiteral("SENT: x"), true);
  Button(form, "btnClear")->click();
  EXPECT_TRUE(form.Output()->toPlainText().isEmpty());
}

TEST(XMLConsole, EveryButtonHasAnAccessibleName) {
  TXMLConsoleForm form(nullptr);
  for (QPushButton* button : form.findChildren<QPushButton*>())
    EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
}

// On a 1280 x 800 screen, a 560 x 440 console beside main windows of different places.
TEST(XMLConsole, OpensBesideTheMainWindowAndOnTheScreen) {
  const QRect screen(0, 0, 1280, 800);
  const QSize console(560, 440);
  struct Case {
    const char* where;
    QRect mainFrame;
    QRect expected;
  };
  for (const Case& c : {
           // The expected rectangles show a 12-pixel gap: 340 + 12 = 352 to the right, and 800 −
           // 12 − 560 = 228 to the left. The centred window leaves no room on the left, so the
           // console keeps x 772 and narrows to 1280 − 772 = 508. The wide, low window leaves no
           // room on either side, so the console sits at x 0 and y 800 − 440 = 360, the screen's
           // bottom.
           Case{"room on the right", QRect(100, 50, 240, 500), QRect(352, 50, 560, 440)},
           Case{"room on the left only", QRect(800, 150, 240, 500), QRect(228, 150, 560, 440)},
           Case{"centred: narrowed on the right", QRect(520, 150, 240, 500), QRect(772, 150, 508, 440)},
           Case{"a wide window low down: over it", QRect(100, 600, 1000, 150), QRect(0, 360, 560, 440)},
       }) {
    EXPECT_EQ(MainWindowView::ConsolePlace(c.mainFrame, console, screen), c.expected) << c.where;
  }
}

}  // namespace
}  // namespace kestrum
