// The notice window as the main controller and the components reach it: what each kind of
// caller gets on screen, and whether it stays up.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "main/NotifyWindowSink.h"
#include "notify/NotifyRowWidget.h"
#include "notify/TNotifyWindow.h"
#include "support/FakeTimerFactory.h"
#include "support/QtPrinters.h"

namespace kestrum::test {
namespace {

using namespace std::chrono_literals;

class NoticeWindowLink : public ::testing::Test {
 protected:
  void TearDown() override { window_.Notices().Clear(); }

  QStringList Texts() const {
    QStringList texts;
    for (const NotifyEntry& entry : window_.Notices().Entries()) texts << entry->text;
    return texts;
  }

  FakeTimerFactory timers_;
  TNotifyWindow window_{timers_};
  NotifyWindowNotices notices_{window_};
  NotifyWindowPopups popups_{window_};
};

TEST_F(NoticeWindowLink, ConnectionNoticesStayUpWithEveryEntryInTheirColours) {
  notices_.SetCloseDelay(5000ms);
  notices_.AddNotice(QStringLiteral("Connecting..."), NoticeColour::Blue, QStringLiteral("Kestrum.Icon.Connect"), {});
  notices_.AddNotice(QStringLiteral("Login failed: <b>no</b>"), NoticeColour::Red, QString(), {});
  notices_.PopUp();

  const NotifyController& shown = window_.Notices();
  EXPECT_TRUE(shown.Shown());
  EXPECT_TRUE(shown.Pinned());
  // Plain notices have no click action: a window of only the clickable ones would be empty.
  EXPECT_TRUE(shown.ShowsAllEntries());
  EXPECT_FALSE(shown.CloseTimerRunning());
  ASSERT_EQ(shown.Entries().size(), 2u);
  EXPECT_EQ(shown.Entries()[0]->colour, kNoticeProgress);
  EXPECT_EQ(shown.Entries()[1]->colour, kNoticeError);
  // What a screen reader says for the row is the notice, markup and all, as text.
  ASSERT_NE(window_.Row(1), nullptr);
  EXPECT_EQ(window_.Row(1)->accessibleName(), QStringLiteral("Login failed: <b>no</b>"));

  notices_.Hide();
  EXPECT_FALSE(shown.Shown());
  EXPECT_EQ(Texts().size(), 2);
  notices_.Clear();
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(NoticeWindowLink, AClickRunsTheNoticesActionAndAPlainRowOnlyHides) {
  int runs = 0;
  notices_.AddNotice(QStringLiteral("Open me"), NoticeColour::Blue, QString(), [&runs] { ++runs; });
  notices_.AddNotice(QStringLiteral("Just news"), NoticeColour::Blue, QString(), {});
  notices_.PopUp();
  NotifyController& shown = window_.Notices();

  shown.Pressed(shown.RowRect(1).center());
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(shown.Shown());

  notices_.PopUp();
  shown.Pressed(shown.RowRect(0).center());
  EXPECT_EQ(runs, 1);
}

TEST_F(NoticeWindowLink, AComponentsNoticeKeepsItsColourAndClosesByItself) {
  notices_.SetCloseDelay(4000ms);
  popups_.AddNotice(QStringLiteral("From a component"), 0x800000u, QString());
  popups_.PopUp();

  NotifyController& shown = window_.Notices();
  ASSERT_EQ(shown.Entries().size(), 1u);
  EXPECT_EQ(shown.Entries()[0]->colour, QColor(0x80, 0x00, 0x00));
  EXPECT_FALSE(shown.Entries()[0]->HasClickAction());
  EXPECT_TRUE(shown.Shown());
  EXPECT_FALSE(shown.Pinned());
  ASSERT_TRUE(shown.CloseTimerRunning());
  EXPECT_EQ(timers_.FireActive(), 1);
  EXPECT_FALSE(shown.Shown());
}

}  // namespace
}  // namespace kestrum::test
