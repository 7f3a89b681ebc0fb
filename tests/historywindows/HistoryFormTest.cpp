// The history windows on screen (offscreen platform): what the lists show, how rows look, the
// "History Item" window a double click opens, headlines turning regular, links that open and
// links that do not, and an accessible name on every control.
#include "historywindows/HistoryWindows.h"
#include "historywindows/THeadlineForm.h"
#include "historywindows/THistoryForm.h"
#include "historywindows/THistoryItemForm.h"

#include "HistoryFixture.h"
#include "looks/IconSetManager.h"
#include "support/FakeTimerFactory.h"
#include "support/QtPrinters.h"
#include "widgets/WindowFactory.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Stands in for the desktop's handlers, so no browser starts and every link handed on is seen.
class LinkRecorder : public QObject {
  Q_OBJECT

 public:
  // Every URL the desktop services passed on, in order.
  QList<QUrl> opened;

 public slots:
  // The slot name must match the "open" string given to QDesktopServices::setUrlHandler, which
  // calls it with the URL.
  void open(const QUrl& url) { opened << url; }
};

class HistoryFormTest : public HistoryFixture {
 protected:
  // Sets a fixed application font, loads the icon set from the program folder, and registers the
  // history windows in windows_. The icon lookup gives an empty QIcon for an id the set lacks.
  void SetUp() override {
    HistoryFixture::SetUp();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    icons_.Load(Paths::ProgramDir());
    RegisterHistoryWindows(windows_, nullptr,
                           [this](const QString& id) { return icons_.FindIcon(id) ? icons_.Icon(id) : QIcon(); });
  }
  void TearDown() override {
    // Deletes every top-level TLocalForm so no window carries over into the next test. This runs
    // before the fixture clears the localisation.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (dynamic_cast<TLocalForm*>(window)) delete window;
    HistoryFixture::TearDown();
  }

  static QList<THistoryItemForm*> ItemWindows() {
    QList<THistoryItemForm*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* item = dynamic_cast<THistoryItemForm*>(window); item && item->isVisible()) found << item;
    return found;
  }

  static void DoubleClick(QTableWidget* list, int row, int column) {
    // The centre of the cell, so both clicks land on that row and column.
    const QRect cell = list->visualItemRect(list->item(row, column));
    // A double click as the system delivers it: the first click, then the second as a double.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  }

  // Every control of the form has a name a screen reader can say (Qt's own parts of a control,
  // such as a table's header, are described by the control).
  static void ExpectAccessibleNames(QWidget* window) {
    for (QWidget* child : window->findChildren<QWidget*>()) {
      // Unnamed widgets and Qt's internal "qt_" children are skipped.
      if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
      if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QAbstractItemView*>(child) ||
          qobject_cast<QPlainTextEdit*>(child)) {
        EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
      }
    }
  }

  // Pictures to look at, written only when asked for.
  static void Shoot(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("KESTRUM_SHOT_DIR");
    // Pending events are processed first so layout and painting are done before the grab. Nothing
    // is saved unless KESTRUM_SHOT_DIR is set.
    QCoreApplication::processEvents();
    if (!dir.isEmpty()) window->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
  }

  // Store, window factory, fake timers and the message font that the item window and headline body
  // must use.
  HistoryWindowServices Services() { return {*store_, windows_, timers_, QFont(QStringLiteral("DejaVu Serif"), 11)}; }

  TIconSetManager icons_;
  WindowFactory windows_;
  FakeTimerFactory timers_;
};

TEST_F(HistoryFormTest, EventHistoryShowsTheNewest200WithoutProgramErrors) {
  WriteBusyHistory();
  THistoryForm* form = OpenEventHistory(Services());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Event History");
  QTableWidget* list = form->List();
  ASSERT_EQ(list->rowCount(), 200);
  EXPECT_EQ(list->item(0, THistoryForm::kTextColumn)->text(), "alice 249");
  EXPECT_EQ(list->item(0, THistoryForm::kContactColumn)->text(), "Alice");
  for (int row = 0; row < list->rowCount(); ++row) {
    EXPECT_NE(list->item(row, THistoryForm::kTextColumn)->text(), "boom") << row;
    // The type column's accessible text carries the type id, so this checks no error record is
    // listed even when its text differs from "boom".
    EXPECT_NE(list->item(row, THistoryForm::kTypeColumn)->data(Qt::AccessibleTextRole), kException) << row;
  }
  EXPECT_TRUE(list->alternatingRowColors());
  // The alternate row colour is a fixed palette value.
  EXPECT_EQ(list->palette().color(QPalette::AlternateBase), QColor(0xA6, 0xCA, 0xF0));
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  ExpectAccessibleNames(form);
}

// Rows list newest first: row 0 is the markup at minute 3, row 1 the long text and row 2 "short".
// Bob's line is left out. The title must keep "<Wonder>" literally, and the markup shows as plain
// text.
TEST_F(HistoryFormTest, AContactsHistoryKeepsItsTitleAndWrapsLongTexts) {
  const QString longText = QStringLiteral("word ").repeated(120).trimmed();
  Write(kChat, 1, kAlice, QStringLiteral("Alice"), QStringLiteral("short"), 1);
  Write(kChat, 2, kAlice, QStringLiteral("Alice"), longText);
  Write(kChat, 3, kAlice, QStringLiteral("Alice"), QStringLiteral("<b>not bold</b> &amp; <a href='x'>no link</a>"));
  Write(kChat, 4, kBob, QStringLiteral("Bob"), QStringLiteral("not Alice's"));
  THistoryForm* form = OpenEventHistory(Services(), kAlice, QStringLiteral("Alice <Wonder>"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Event History: Alice <Wonder>") << "the translator must not replace it";
  QTableWidget* list = form->List();
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, THistoryForm::kTextColumn)->text(), "<b>not bold</b> &amp; <a href='x'>no link</a>");

  const int lineHeight = list->fontMetrics().height();
  // Even a one-line row is at least a line plus 5 pixels tall, and the 120-word row wraps to more
  // than three lines.
  EXPECT_GE(list->rowHeight(2), lineHeight + 5);
  EXPECT_GT(list->rowHeight(1), 3 * lineHeight) << "the long text wraps onto several lines";
  list->selectRow(2);
  Shoot(form, "history.png");
}

// A double click opens one top-level item window with no parent. Its title shows minute 30 as
// 08:30:00, its text is read-only and uses the services' message font. Close deletes it through a
// deferred delete while the history form stays open.
TEST_F(HistoryFormTest, ADoubleClickOpensTheRecordInItsOwnWindowUntilClosed) {
  Write(kChat, 30, kAlice, QStringLiteral("Alice"), QStringLiteral("first line\nsecond <line>"));
  THistoryForm* form = OpenEventHistory(Services(), kAlice, QStringLiteral("Alice"));
  ASSERT_NE(form, nullptr);
  DoubleClick(form->List(), 0, THistoryForm::kTextColumn);

  const QList<THistoryItemForm*> items = ItemWindows();
  ASSERT_EQ(items.size(), 1);
  THistoryItemForm* item = items.front();
  EXPECT_TRUE(item->isWindow());
  EXPECT_EQ(item->parentWidget(), nullptr) << "a window of its own";
  EXPECT_EQ(item->windowTitle(), "Alice [05/03/2024 08:30:00]");
  EXPECT_EQ(item->Text(), "first line\nsecond <line>");
  auto* text = item->findChild<QPlainTextEdit*>(QStringLiteral("txtMessage"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->font().family(), "DejaVu Serif");
  ExpectAccessibleNames(item);
  Shoot(item, "history-item.png");

  QPointer<THistoryItemForm> watch(item);
  auto* close = item->findChild<QPushButton*>(QStringLiteral("btnClose"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), "&Close");
  QTest::mouseClick(close, Qt::LeftButton);
  // Runs the deferred delete queued by closing, so the QPointer can be checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(form->isVisible());
}

class HeadlineFormTest : public HistoryFormTest {
 protected:
  // Routes the https, javascript and file schemes to links_, so any link the form hands on is
  // recorded instead of opened, including ones it must refuse. TearDown removes the handlers.
  void SetUp() override {
    HistoryFormTest::SetUp();
    WriteHeadline(1, QStringLiteral("Web story"), QStringLiteral("line one\r\nline two"),
                  QStringLiteral("https://example.org/story"));
    WriteHeadline(2, QStringLiteral("Script link"), QStringLiteral("<i>kept as text</i>"),
                  QStringLiteral("javascript:alert(1)"));
    WriteHeadline(3, QStringLiteral("Local file"), QStringLiteral("body"), QStringLiteral("file:///etc/passwd"));
    for (const char* scheme : {"https", "javascript", "file"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &links_, "open");
  }
  void TearDown() override {
    for (const char* scheme : {"https", "javascript", "file"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    HistoryFormTest::TearDown();
  }
  // Column 1 holds the subject, and bold marks an unread headline.
  static bool Bold(QTableWidget* list, int row) { return list->item(row, 1)->font().bold(); }

  LinkRecorder links_;
};

// Row 0 is the newest, "Local file". Clicking row 2 shows its body with normalised line breaks and
// starts the one timer at 1000 ms. FireActive fires every active timer and returns how many fired.
// Afterwards only row 2 turns regular, and its flag is in the store.
TEST_F(HeadlineFormTest, UnreadHeadlinesAreBoldUntilSelectedForTheTimersInterval) {
  THeadlineForm* form = OpenHeadlines(Services());
  ASSERT_NE(form, nullptr);
  QTableWidget* list = form->List();
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, 1)->text(), "Local file");
  EXPECT_EQ(list->item(2, 1)->text(), "Web story");
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(Bold(list, row)) << row;
  ExpectAccessibleNames(form);

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2, 1)).center());
  EXPECT_EQ(form->Body()->toPlainText(), "line one\nline two");
  EXPECT_EQ(form->Body()->font().family(), "DejaVu Serif");
  ASSERT_EQ(timers_.Timers().size(), 1u);
  EXPECT_EQ(timers_.Timers().front()->Interval(), std::chrono::milliseconds(1000));
  EXPECT_TRUE(Bold(list, 2)) << "still unread before the timer fires";
  Shoot(form, "headlines.png");

  EXPECT_EQ(timers_.FireActive(), 1);
  EXPECT_FALSE(Bold(list, 2));
  EXPECT_TRUE(Bold(list, 1));
  EXPECT_TRUE(Bold(list, 0));
  EXPECT_TRUE(store_->Headlines().at(2).read);

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1, 1)).center());
  EXPECT_EQ(form->Body()->toPlainText(), "<i>kept as text</i>");
}

// Double clicks on the file and javascript rows hand on nothing. Only the https story reaches the
// handler, once.
TEST_F(HeadlineFormTest, ADoubleClickOpensAWebLinkAndNoOther) {
  THeadlineForm* form = OpenHeadlines(Services());
  ASSERT_NE(form, nullptr);
  QTableWidget* list = form->List();
  DoubleClick(list, 0, 1);  // file:
  DoubleClick(list, 1, 1);  // javascript:
  EXPECT_TRUE(links_.opened.isEmpty());
  DoubleClick(list, 2, 1);
  ASSERT_EQ(links_.opened.size(), 1);
  EXPECT_EQ(links_.opened.front(), QUrl(QStringLiteral("https://example.org/story")));
}

}  // namespace

#include "HistoryFormTest.moc"
