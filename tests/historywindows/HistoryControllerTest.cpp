// The history windows' behaviour, through fake views: which records are listed and in what
// order, the "History Item" window, headlines marked read by the timer, and which links open.
#include "historywindows/EventHistoryController.h"
#include "historywindows/HeadlinesController.h"
#include "historywindows/HistoryFormat.h"

#include "HistoryFixture.h"
#include "support/FakeTimerFactory.h"
#include "support/QtPrinters.h"
#include "widgets/TLocalForm.h"
#include "widgets/WindowFactory.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Keeps the last caption and rows the controller handed over.
class FakeHistoryView final : public EventHistoryView {
 public:
  void SetCaption(const QString& text) override { caption = text; }
  void ShowRows(const std::vector<HistoryRow>& shown) override { rows = shown; }
  QString caption;
  std::vector<HistoryRow> rows;
};

// A TLocalForm registered under the name "THistoryItemForm", so the WindowFactory can return it
// for that name and the controller can reach it as a HistoryItemView. It records what ShowItem
// passed.
class FakeItemWindow final : public TLocalForm, public HistoryItemView {
 public:
  FakeItemWindow() : TLocalForm(QStringLiteral("THistoryItemForm"), nullptr) {}
  void ShowItem(const QString& c, const QString& t, const QFont& f) override {
    caption = c;
    text = t;
    font = f;
  }
  QString caption, text;
  QFont font;
};

class EventHistoryControllerTest : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    // Without this registration, OpenItem has no window to make and returns null, as the end of
    // OpeningARow... shows.
    windows_.Register(QStringLiteral("THistoryItemForm"), [](QWidget*) { return new FakeItemWindow; });
  }
  FakeHistoryView view_;
  WindowFactory windows_;
  // The message font given to the controller, which the item window must receive unchanged.
  QFont font_{QStringLiteral("DejaVu Serif"), 13};
};

// WriteBusyHistory writes Alice's line n at minute 2n, so her newest, "alice 249", is at minute
// 498, and the 200th is "alice 50". The display name goes into the caption as given, '<' included.
TEST_F(EventHistoryControllerTest, AContactsHistoryListsItsNewest200NewestFirst) {
  WriteBusyHistory();
  EventHistoryController controller(*store_, view_, windows_, font_);
  controller.Show(kAlice, QStringLiteral("Alice <3"));

  EXPECT_EQ(view_.caption, "Event History: Alice <3");
  ASSERT_EQ(view_.rows.size(), 200u);
  EXPECT_EQ(view_.rows.front().text, "alice 249");
  EXPECT_EQ(view_.rows.front().time, history::FormatTime(At(498)));
  EXPECT_EQ(view_.rows.back().text, "alice 50");
  for (const HistoryRow& row : view_.rows) EXPECT_EQ(row.name, "Alice");
  // Records holds one record for each row shown, in the same order.
  EXPECT_EQ(controller.Records().size(), view_.rows.size());
}

// The newest record of all is an error at minute 10000, and more errors sit among the other lines.
// None may be listed, and the remaining rows keep non-increasing time stamps. Bob's lines must
// appear in the whole history.
TEST_F(EventHistoryControllerTest, TheWholeHistoryNeverListsProgramErrors) {
  WriteBusyHistory();
  EventHistoryController controller(*store_, view_, windows_, font_);
  controller.Show();

  EXPECT_EQ(view_.caption, "Event History");
  ASSERT_EQ(view_.rows.size(), 200u);
  EXPECT_EQ(view_.rows.front().text, "alice 249") << "the newest record is an error and must not show";
  bool sawBob = false;
  for (std::size_t i = 0; i < view_.rows.size(); ++i) {
    EXPECT_FALSE(view_.rows[i].typeId.startsWith("Kestrum.App")) << i;
    EXPECT_NE(view_.rows[i].text, "boom") << i;
    if (i > 0) {
      EXPECT_LE(controller.Records()[i].timeStamp, controller.Records()[i - 1].timeStamp) << i;
    }
    sawBob = sawBob || view_.rows[i].name == "Bob";
  }
  EXPECT_TRUE(sawBob);
}

// Direction 1 shows as outgoing and 0 as incoming. The markup must reach the view as stored,
// without escaping. The minute 2 record is newer, so it is row 0.
TEST_F(EventHistoryControllerTest, RowsCarryTypeDirectionAndTheTextAsStored) {
  const QString markup = QStringLiteral("<b>bold?</b> &amp; 'quoted' <img src=x>");
  Write(kChat, 1, kAlice, QStringLiteral("Alice"), markup, 1);
  Write(QStringLiteral("Kestrum.Message"), 2, kAlice, QStringLiteral("Alice"), QStringLiteral("in"), 0);
  EventHistoryController controller(*store_, view_, windows_, font_);
  controller.Show(kAlice, QStringLiteral("Alice"));
  ASSERT_EQ(view_.rows.size(), 2u);
  EXPECT_EQ(view_.rows[0].typeId, "Kestrum.Message");
  EXPECT_FALSE(view_.rows[0].outgoing);
  EXPECT_EQ(view_.rows[1].typeId, "Kestrum.ChatMsg");
  EXPECT_TRUE(view_.rows[1].outgoing);
  EXPECT_EQ(view_.rows[1].text, markup);
}

// Row 0 is the newest record. Minute 75 after the fixture's 08:00 start gives 09:15:00 in the
// caption, after the contact's name. The window must be visible, top-level and deleted on close.
// Here the unique_ptr owns it so the test cleans up.
TEST_F(EventHistoryControllerTest, OpeningARowShowsItsRecordInTheMessageFont) {
  Write(kChat, 0, kAlice, QStringLiteral("Alice"), QStringLiteral("older"));
  Write(kChat, 75, kAlice, QStringLiteral("Alice"), QStringLiteral("line one\nline <two>"));
  EventHistoryController controller(*store_, view_, windows_, font_);
  controller.Show(kAlice, QStringLiteral("Alice"));

  std::unique_ptr<TLocalForm> window(controller.OpenItem(0));
  auto* item = dynamic_cast<FakeItemWindow*>(window.get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->caption, "Alice [05/03/2024 09:15:00]");
  EXPECT_EQ(item->text, "line one\nline <two>");
  EXPECT_EQ(item->font, font_);
  EXPECT_TRUE(item->isVisible());
  EXPECT_TRUE(item->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(item->isWindow());

  // One past the last row and a negative index both give null.
  EXPECT_EQ(controller.OpenItem(2), nullptr);
  EXPECT_EQ(controller.OpenItem(-1), nullptr);

  WindowFactory noWindows;
  EventHistoryController withoutItemWindow(*store_, view_, noWindows, font_);
  withoutItemWindow.Show(kAlice, QStringLiteral("Alice"));
  EXPECT_EQ(withoutItemWindow.OpenItem(0), nullptr);
}

// OpenableLink gives an empty QUrl unless the link is http or https with a host, mailto with an
// address, or xmpp. The scheme is matched regardless of case, and surrounding spaces are ignored.
TEST(HistoryFormatTest, OnlyWebMailAndXmppLinksMayOpen) {
  struct Case {
    const char* link;
    bool opens;
  };
  const Case cases[] = {
      {"http://example.org/story?id=1", true},
      {"https://example.org/", true},
      {"  HTTPS://Example.org/a  ", true},
      {"mailto:editor@example.org", true},
      {"xmpp:news@example.org?message", true},
      {"", false},
      {"example.org/story", false},
      {"http:///no-host", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/file", false},
      {"data:text/html,<script>x</script>", false},
      {"smb://host/share", false},
      {"mailto:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const QUrl url = history::OpenableLink(QString::fromUtf8(c.link));
    EXPECT_EQ(!url.isEmpty(), c.opens);
  }
}

// CRLF, a lone CR and LF each become one LF, so the two trailing CRLFs give two LFs.
TEST(HistoryFormatTest, AnyKindOfLineBreakBecomesOne) {
  EXPECT_EQ(history::NormaliseLineBreaks(QStringLiteral("a\r\nb\rc\nd\r\n\r\n")), "a\nb\nc\nd\n\n");
}

// ShowRowRead updates the stored copy of the row. at() throws on a row out of range, so a bad
// index fails the test.
class FakeHeadlinesView final : public HeadlinesView {
 public:
  void ShowRows(const std::vector<HeadlineRow>& shown) override { rows = shown; }
  void ShowRowRead(int row) override {
    readRows.push_back(row);
    rows.at(static_cast<std::size_t>(row)).read = true;
  }
  void ShowBody(const QString& text) override { body = text; }
  void OpenLink(const QUrl& url) override { opened.push_back(url); }
  std::vector<HeadlineRow> rows;
  std::vector<int> readRows;
  QString body;
  std::vector<QUrl> opened;
};

class HeadlinesControllerTest : public HistoryFixture {
 protected:
  // Three headlines at minutes 1 to 3, with an https, a javascript and a file link, plus a chat
  // line that must never appear among the headlines.
  void SetUp() override {
    HistoryFixture::SetUp();
    WriteHeadline(1, QStringLiteral("Old news"), QStringLiteral("first\r\nsecond\rthird"),
                  QStringLiteral("https://example.org/old"));
    WriteHeadline(2, QStringLiteral("Hostile"), QStringLiteral("<script>alert(1)</script>"),
                  QStringLiteral("javascript:alert(1)"));
    WriteHeadline(3, QStringLiteral("Fresh news"), QStringLiteral("body"), QStringLiteral("file:///etc/passwd"));
    Write(kChat, 4, kAlice, QStringLiteral("Alice"), QStringLiteral("not a headline"));
  }

  // Read flags as the store holds them, newest headline first.
  std::vector<bool> StoredReadFlags() {
    std::vector<bool> flags;
    for (const HistoryRecord& r : store_->Headlines()) flags.push_back(r.read);
    return flags;
  }

  FakeHeadlinesView view_;
  FakeTimerFactory timers_;
};

// Newest first: row 0 is the minute 3 headline and row 2 the minute 1 one.
TEST_F(HeadlinesControllerTest, ListsHeadlinesNewestFirstAllUnread) {
  HeadlinesController controller(*store_, view_, timers_);
  controller.Refresh();
  ASSERT_EQ(view_.rows.size(), 3u);
  EXPECT_EQ(view_.rows[0].subject, "Fresh news");
  EXPECT_EQ(view_.rows[0].received, history::FormatTime(At(3)));
  EXPECT_EQ(view_.rows[2].subject, "Old news");
  for (const HeadlineRow& row : view_.rows) EXPECT_FALSE(row.read);
}

// Refresh creates the single timer. Select shows the body with its line breaks normalised and
// starts that timer as a single shot of kMarkReadDelay. Only firing marks the row, in both the
// view and the store. Row 2 is the oldest headline, so the stored flags end {false, false, true}.
TEST_F(HeadlinesControllerTest, AHeadlineSelectedForASecondIsMarkedRead) {
  HeadlinesController controller(*store_, view_, timers_);
  controller.Refresh();
  ASSERT_EQ(timers_.Timers().size(), 1u);
  FakeTimer& timer = *timers_.Timers().front();

  controller.Select(2);
  EXPECT_EQ(view_.body, "first\nsecond\nthird");
  EXPECT_TRUE(timer.IsActive());
  EXPECT_TRUE(timer.SingleShot());
  EXPECT_EQ(timer.Interval(), HeadlinesController::kMarkReadDelay);
  EXPECT_TRUE(view_.readRows.empty()) << "nothing is read before the timer fires";

  ASSERT_TRUE(timer.Fire());
  EXPECT_EQ(view_.readRows, std::vector<int>{2});
  EXPECT_EQ(StoredReadFlags(), (std::vector<bool>{false, false, true}));

  // Reopening the window shows what the store now holds.
  FakeHeadlinesView reopened;
  // A new controller on the same store reads the flag written through the first one.
  HeadlinesController again(*store_, reopened, timers_);
  again.Refresh();
  EXPECT_TRUE(reopened.rows[2].read);
  EXPECT_FALSE(reopened.rows[0].read);

  // A row already read is not marked again.
  controller.Select(2);
  ASSERT_TRUE(timer.Fire());
  EXPECT_EQ(view_.readRows, std::vector<int>{2});
}

// Each Select restarts the timer for the new row, so a fire after two selections marks only the
// second. Select(-1) stops the timer and empties the body.
TEST_F(HeadlinesControllerTest, MovingOnBeforeTheSecondMarksOnlyTheRowStillSelected) {
  HeadlinesController controller(*store_, view_, timers_);
  controller.Refresh();
  FakeTimer& timer = *timers_.Timers().front();

  controller.Select(0);
  controller.Select(1);
  ASSERT_TRUE(timer.Fire());
  EXPECT_EQ(view_.readRows, std::vector<int>{1});
  EXPECT_EQ(view_.body, "<script>alert(1)</script>") << "the body is handed on as text, unchanged";

  controller.Select(0);
  controller.Select(-1);
  EXPECT_FALSE(timer.Fire()) << "clearing the selection stops the timer";
  EXPECT_EQ(view_.body, "");
  EXPECT_EQ(StoredReadFlags(), (std::vector<bool>{false, true, false}));
}

// Activate hands a link to the view only when OpenableLink accepts it. Row 3 is past the last row,
// so it returns false too.
TEST_F(HeadlinesControllerTest, ADoubleClickOpensOnlyAWebLink) {
  HeadlinesController controller(*store_, view_, timers_);
  controller.Refresh();
  EXPECT_FALSE(controller.Activate(0)) << "file:";
  EXPECT_FALSE(controller.Activate(1)) << "javascript:";
  EXPECT_FALSE(controller.Activate(3));
  EXPECT_TRUE(view_.opened.empty());
  EXPECT_TRUE(controller.Activate(2));
  ASSERT_EQ(view_.opened.size(), 1u);
  EXPECT_EQ(view_.opened[0], QUrl(QStringLiteral("https://example.org/old")));
}

}  // namespace
