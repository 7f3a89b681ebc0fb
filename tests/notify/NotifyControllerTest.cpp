// The notice behaviour without a window: layout, which rows are shown, scrolling, the close
// timer, clicks, and entries that outlive their place in the window.
#include <gtest/gtest.h>

#include <QStringList>

#include "NotifyFixture.h"
#include "notify/NotifyController.h"
#include "support/FakeTimerFactory.h"
#include "support/QtPrinters.h"

using namespace kestrum;
using kestrum::test::FakeEvent;
using kestrum::test::FakeNotifyView;
using kestrum::test::FakeTimer;
using kestrum::test::FakeTimerFactory;
using namespace std::chrono_literals;

namespace {

class NotifyControllerTest : public testing::Test {
 protected:
  // Takes the first timer the controller asked the factory for as the one that closes the window.
  FakeTimer& CloseTimer() { return *timers_.Timers().front(); }

  // Plain notices "n1".."nN" (no click action) or clickable ones.
  void AddNotices(int count, bool clickable = false) {
    for (int i = 0; i < count; ++i) {
      // Names continue from entries_.size() + 1, so later calls carry on the count. For example,
      // AddNotices(1) then AddNotices(5, true) gives n1, then n2 to n6.
      const QString text = QStringLiteral("n%1").arg(entries_.size() + 1);
      TNotifyItem::ClickAction action;
      // Left empty, the action makes the notice plain. A clickable notice records its text in
      // clicked_ when its action runs.
      if (clickable) action = [this](const NotifyEntry& e) { clicked_ << e->text; };
      entries_.push_back(notices_.AddEntry(text, kNoticeProgress, action));
    }
  }

  QStringList VisibleTexts() const {
    QStringList texts;
    for (const auto& e : notices_.VisibleEntries()) texts << e->text;
    return texts;
  }

  // A point inside visible row i, away from its edges.
  QPoint InRow(int i) const { return notices_.RowRect(i).center(); }

  FakeNotifyView view_;
  FakeTimerFactory timers_;
  // Declared after view_ and timers_, so both already exist when the controller is built with
  // them.
  NotifyController notices_{view_, timers_};
  std::vector<NotifyEntry> entries_;
  QStringList clicked_;
};

// Rows are 20 high and start at y 25. The window is 30 high plus 20 per row: 1 row gives 50, 3
// rows give 90 and 4 rows give 110.
TEST_F(NotifyControllerTest, LayoutFollowsTheNumberOfShownRows) {
  struct Case {
    int entries;
    int height;
    bool arrows;
    int rowRight;
    QStringList visible;
  } cases[] = {
      {1, 50, false, 250, {"n1"}},
      {3, 90, false, 250, {"n1", "n2", "n3"}},
      {4, 110, false, 250, {"n1", "n2", "n3", "n4"}},
      {6, 110, true, 230, {"n3", "n4", "n5", "n6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    // Clearing both the controller and entries_ makes each case start again from n1.
    notices_.Clear();
    entries_.clear();
    AddNotices(c.entries);
    notices_.Popup(false, true);
    EXPECT_EQ(view_.placed, QSize(250, c.height));
    // At most four rows are shown. With six entries, the newest four are in view and a scroll
    // column moves the rows' right edge from 250 to 230.
    EXPECT_EQ(notices_.HasScrollColumn(), c.arrows);
    EXPECT_EQ(VisibleTexts(), c.visible);
    for (int i = 0; i < c.visible.size(); ++i) {
      EXPECT_EQ(notices_.RowRect(i).top(), 25 + 20 * i);
      EXPECT_EQ(notices_.RowRect(i).right(), c.rowRight);
    }
  }
  // Arrows hug the scroll column, the down arrow the window's bottom.
  EXPECT_EQ(notices_.UpArrowArea(), QRect(QPoint(231, 25), QPoint(247, 41)));
  // Both arrows are 16 by 16 between x 231 and 247. The up arrow starts at the first row's top,
  // 25.
  EXPECT_EQ(notices_.DownArrowArea(), QRect(QPoint(231, 85), QPoint(247, 101)));
}

TEST_F(NotifyControllerTest, ScrollingStaysWithinTheList) {
  AddNotices(6);
  notices_.Popup(false, true);
  notices_.Wheel(-120);  // already at the newest rows
  EXPECT_EQ(VisibleTexts(), QStringList({"n3", "n4", "n5", "n6"}));
  // A positive step scrolls toward older rows, moving the first row shown from 2 to 1.
  notices_.Wheel(120);
  EXPECT_EQ(VisibleTexts(), QStringList({"n2", "n3", "n4", "n5"}));
  // A fast wheel sends bigger steps; they still go the way the wheel turned.
  notices_.Wheel(240);
  // From row 1, the 240 step ends at 0 and goes no further.
  EXPECT_EQ(notices_.FirstVisibleRow(), 0);
  notices_.Wheel(120);
  EXPECT_EQ(notices_.FirstVisibleRow(), 0);

  notices_.Clear();
  AddNotices(2);
  notices_.Popup(false, true);
  // With two entries all rows fit, so scrolling down leaves row 0 first.
  notices_.ScrollDown();
  EXPECT_EQ(notices_.FirstVisibleRow(), 0);
}

TEST_F(NotifyControllerTest, AWideTextWidensTheWindowMeasuringTheNewestInBold) {
  const QString older(30, QLatin1Char('x'));   // 210 regular
  const QString newest(28, QLatin1Char('y'));  // 196 regular, 224 bold
  notices_.AddEntry(older, kNoticeProgress);
  notices_.AddEntry(newest, kNoticeProgress);
  notices_.Popup(false, true);
  // Width follows the widest text in view, with the newest measured in bold. Its 224, rather than
  // the older 210, gives 284 instead of the usual 250. Two rows give a height of 70.
  EXPECT_EQ(view_.placed, QSize(284, 70));
  // Text no longer in view no longer counts.
  AddNotices(4);
  notices_.Popup(false, true);
  EXPECT_EQ(view_.placed.width(), 250);
}

TEST_F(NotifyControllerTest, ActiveModeShowsOnlyClickableNotices) {
  AddNotices(2);
  // With false as the second Popup argument, only clickable notices are shown. With none, the view
  // is never shown.
  notices_.Popup(false, false);
  EXPECT_FALSE(notices_.Shown());
  EXPECT_EQ(view_.shows, 0);
  notices_.Popup(false, true);
  EXPECT_TRUE(view_.visible);
  notices_.HideWindow();

  AddNotices(1, true);
  notices_.Popup(false, false);
  // Only the clickable n3 is in view; the plain n1 and n2 are left out.
  EXPECT_EQ(VisibleTexts(), QStringList({"n3"}));
  EXPECT_EQ(notices_.ActionableInView(), 1);

  // Its last event opened, the notice loses its action; nothing is left to show.
  entries_[2]->clickAction = nullptr;
  entries_[2]->colour = kNoticeSpent;
  // UpdateEntry checks the entry against the mode again. No longer clickable, it leaves the view,
  // and an empty clickable view hides the window.
  notices_.UpdateEntry(entries_[2]);
  EXPECT_FALSE(notices_.Shown());
  EXPECT_FALSE(view_.visible);
  EXPECT_EQ(notices_.ActionableInView(), 0);
}

TEST_F(NotifyControllerTest, AComponentsNoticeIsShownAtOnceAmongClickableOnes) {
  notices_.SetCloseDelay(4000ms);
  AddNotices(2, true);
  // AddPopupEntry shows the window at once. Its entry is in view beside the clickable ones,
  // although it has no action of its own.
  const NotifyEntry entry = notices_.AddPopupEntry("from a component");
  EXPECT_TRUE(view_.visible);
  EXPECT_EQ(VisibleTexts(), QStringList({"n1", "n2", "from a component"}));
  EXPECT_EQ(entry->colour, kNoticeProgress);
  EXPECT_FALSE(entry->HasClickAction());
  EXPECT_TRUE(entry->icon.isNull());
  EXPECT_TRUE(CloseTimer().IsActive()) << "it closes by itself";
}

TEST_F(NotifyControllerTest, TheTrayBringsUpClickableNoticesOnlyWhenHidden) {
  notices_.SetCloseDelay(4000ms);
  AddNotices(1);
  // From the tray only clickable notices count, so one plain notice does not show the window.
  notices_.ShowFromTray();
  EXPECT_FALSE(notices_.Shown()) << "nothing to click";

  AddNotices(1, true);
  AddNotices(4);  // the window last showed all entries: the clickable one is out of view
  notices_.Popup(true, true);
  notices_.HideWindow();
  // The window was hidden while showing all entries, with the clickable n2 scrolled out of view,
  // so none is counted as in view.
  ASSERT_EQ(notices_.ActionableInView(), 0);
  // From hidden, the tray shows only clickable notices, unpinned, with the close timer running.
  notices_.ShowFromTray();
  EXPECT_TRUE(notices_.Shown());
  EXPECT_FALSE(notices_.ShowsAllEntries());
  EXPECT_FALSE(notices_.Pinned());
  EXPECT_EQ(VisibleTexts(), QStringList({"n2"}));
  EXPECT_TRUE(CloseTimer().IsActive());

  notices_.Popup(true, true);  // a shown window keeps its mode
  // Already shown, the window keeps showing all entries.
  notices_.ShowFromTray();
  EXPECT_TRUE(notices_.ShowsAllEntries());
}

TEST_F(NotifyControllerTest, ANewNoticeWhileShownBringsTheNewestIntoView) {
  AddNotices(5);
  notices_.Popup(true, true);
  // The view is scrolled back to n1..n4. A new notice then moves it to the newest four and keeps
  // the pinned, all-entries mode.
  notices_.ScrollUp();
  AddNotices(1);
  EXPECT_EQ(VisibleTexts(), QStringList({"n3", "n4", "n5", "n6"}));
  EXPECT_TRUE(notices_.Pinned());
  EXPECT_TRUE(notices_.ShowsAllEntries());
}

TEST_F(NotifyControllerTest, CloseTimerHidesATimedWindowUnlessThePointerRestsOnIt) {
  notices_.SetCloseDelay(5000ms);
  AddNotices(2);
  notices_.Popup(true, true);
  EXPECT_FALSE(CloseTimer().IsActive()) << "a pinned window stays up";

  // An unpinned popup starts the timer with the configured 5000 ms.
  notices_.Popup(false, true);
  ASSERT_TRUE(CloseTimer().IsActive());
  EXPECT_EQ(CloseTimer().Interval(), 5000ms);

  // The pointer resting on the window stops the count, and leaving the window restarts it.
  notices_.PointerEntered();
  EXPECT_FALSE(CloseTimer().IsActive());
  AddNotices(1);  // a notice arriving under the pointer does not start the count
  EXPECT_FALSE(CloseTimer().IsActive());
  notices_.PointerLeft();
  ASSERT_TRUE(CloseTimer().IsActive());

  // Firing the timer hides the window and leaves the timer stopped.
  CloseTimer().Fire();
  EXPECT_FALSE(notices_.Shown());
  EXPECT_FALSE(view_.visible);
  EXPECT_FALSE(CloseTimer().IsActive());
}

TEST_F(NotifyControllerTest, CloseDelayZeroNeverCloses) {
  AddNotices(1);
  notices_.Popup(false, true);
  // With a delay of 0, no count starts.
  EXPECT_FALSE(CloseTimer().IsActive());
  // Set later (the settings are applied after the window is made), it counts from the next
  // time the window comes up.
  notices_.SetCloseDelay(3000ms);
  notices_.HideWindow();
  notices_.Popup(false, true);
  EXPECT_TRUE(CloseTimer().IsActive());
  notices_.SetCloseDelay(0ms);
  // Zero also stops a count that is already running.
  EXPECT_FALSE(CloseTimer().IsActive());
}

TEST_F(NotifyControllerTest, ClicksActOnTheRowUnderThePointer) {
  notices_.SetCloseDelay(5000ms);
  AddNotices(1);        // n1: plain
  AddNotices(5, true);  // n2..n6: clickable
  bool shownDuringAction = true;
  // n6's action is replaced so it records whether the window was still shown while it ran.
  entries_[5]->clickAction = [&](const NotifyEntry& e) {
    shownDuringAction = notices_.Shown();
    clicked_ << e->text;
  };

  struct Case {
    const char* label;
    bool scrollUpFirst;
    QPoint point;
    QStringList clicked;
    bool shownAfter;
    int firstVisible;
  };
  // Popup comes first so that the arrow areas and row rectangles used in the cases belong to the
  // six-row layout with arrows.
  notices_.Popup(false, true);  // rows n3..n6, arrows shown
  // Each case pops up anew, which brings back the newest rows (first row 2). The arrows scroll
  // without clicking and keep the window shown. The edge shared by rows 0 and 1 picks n3 and hides
  // the window. A press at y 10, above the rows, hides the window without a click.
  const Case cases[] = {
      {"up arrow", false, notices_.UpArrowArea().center(), {}, true, 1},
      {"down arrow", true, notices_.DownArrowArea().center(), {}, true, 2},
      {"shared edge goes to the upper row", false, QPoint(10, notices_.RowRect(1).top()), {"n3"}, false, 2},
      {"title bar", false, QPoint(10, 10), {}, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    clicked_.clear();
    notices_.Popup(false, true);
    if (c.scrollUpFirst) notices_.ScrollUp();
    notices_.Pressed(c.point);
    EXPECT_EQ(clicked_, c.clicked);
    EXPECT_EQ(notices_.Shown(), c.shownAfter);
    EXPECT_EQ(notices_.FirstVisibleRow(), c.firstVisible);
  }

  clicked_.clear();
  notices_.Popup(false, true);
  // Row 3 is n6.
  notices_.Pressed(InRow(3));
  EXPECT_EQ(clicked_, QStringList({"n6"}));
  EXPECT_FALSE(shownDuringAction) << "the window hides before the action runs";
  EXPECT_FALSE(CloseTimer().IsActive());

  // A plain (or spent) row only hides the window.
  clicked_.clear();
  notices_.Popup(false, true);
  notices_.ScrollUp();
  // Two scrolls from row 2 reach row 0, the plain n1.
  notices_.ScrollUp();
  ASSERT_EQ(notices_.VisibleEntries().front()->text, "n1");
  notices_.Pressed(InRow(0));
  EXPECT_TRUE(clicked_.isEmpty());
  EXPECT_FALSE(notices_.Shown());
}

// Tells, without touching the action's own storage, whether the action's state was freed.
bool gActionStateFreed = false;
// Set from inside the action: whether its state had already been freed while the action still ran.
bool gFreedWhileRunning = false;
struct ActionState {
  // The destructor is the only sign that the action's captured state was freed.
  ~ActionState() { gActionStateFreed = true; }
};

TEST_F(NotifyControllerTest, AnActionMayRetireItsOwnNoticeAndClearTheWindow) {
  gActionStateFreed = gFreedWhileRunning = false;
  auto state = std::make_shared<ActionState>();
  const NotifyEntry held =
      notices_.AddEntry("event", kNoticeProgress, [state, notices = &notices_](const NotifyEntry& e) {
        NotifyController* window = notices;  // read before the function may be gone
        e->clickAction = nullptr;            // frees this very function unless the window runs a copy
        window->UpdateEntry(e);
        window->Clear();
        // Read after the action dropped its own function and the window was cleared. False means
        // the running action was still alive.
        gFreedWhileRunning = gActionStateFreed;
        e->text += " opened";
      });
  // From here, the lambda's copy is the only owner of the ActionState.
  state.reset();
  // Only clickable notices are shown, so row 0 is this one.
  notices_.Popup(false, false);
  notices_.Pressed(InRow(0));
  EXPECT_FALSE(gFreedWhileRunning);
  EXPECT_TRUE(gActionStateFreed) << "once done, the spent action is gone";
  // A change made after Clear still lands on the entry the test holds.
  EXPECT_EQ(held->text, "event opened");
  EXPECT_FALSE(held->InWindow());
  EXPECT_TRUE(notices_.Entries().empty());
}

// A row is hot only strictly between its top and bottom edges, which it shares with neighbours.
// Its right edge counts, and a plain row is never hot.
TEST_F(NotifyControllerTest, OnlyClickableRowsLightUpInsideTheirBand) {
  AddNotices(1);
  AddNotices(1, true);
  notices_.Popup(false, true);
  const QRect row1 = notices_.RowRect(1);
  struct Case {
    const char* label;
    QPoint point;
    bool plainHot;
    bool clickableHot;
  } cases[] = {
      {"over the plain row", InRow(0), false, false},
      {"top edge of the clickable row", QPoint(5, row1.top()), false, false},
      {"one pixel in", QPoint(5, row1.top() + 1), false, true},
      {"one pixel above the bottom edge", QPoint(5, row1.bottom() - 1), false, true},
      {"bottom edge", QPoint(5, row1.bottom()), false, false},
      {"right edge counts", QPoint(row1.right(), row1.center().y()), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    notices_.PointerMoved(c.point);
    EXPECT_EQ(entries_[0]->Hot(), c.plainHot);
    EXPECT_EQ(entries_[1]->Hot(), c.clickableHot);
  }
  notices_.PointerMoved(InRow(1));
  const int repaints = view_.repaints;
  // A move within the same row changes nothing, so the view is not repainted.
  notices_.PointerMoved(InRow(1) + QPoint(1, 0));
  EXPECT_EQ(view_.repaints, repaints) << "no repaint when nothing changed";
  // Leaving clears the hot row and repaints.
  notices_.PointerLeft();
  EXPECT_FALSE(entries_[1]->Hot());
  EXPECT_GT(view_.repaints, repaints);
}

TEST_F(NotifyControllerTest, TheOldestNoticeLeavesSafelyWhenTheListIsFull) {
  auto event = kapi::Make<FakeEvent>();
  auto otherEvent = kapi::Make<FakeEvent>();
  int oldestClicks = 0;
  // oldest is not stored in entries_, so the plain notices after it are named from n1, and
  // entries_.front() is n1.
  NotifyEntry oldest = notices_.AddEntry("oldest", kNoticeProgress, [&](const NotifyEntry&) { ++oldestClicks; });
  oldest->events.push_back(event);
  AddNotices(98);
  NotifyEntry second = entries_.front();
  second->events.push_back(event);
  // Both oldest and n1 list the event, and FindEntry gives the newer match.
  ASSERT_EQ(notices_.FindEntry(event.Get()), second) << "the newest match wins";
  notices_.Popup(false, false);
  // Only oldest is clickable, so it is the one row in this clickable-only view.
  EXPECT_EQ(VisibleTexts(), QStringList({"oldest"}));

  AddNotices(1);  // the 100th: nothing leaves yet
  EXPECT_EQ(notices_.Entries().front(), oldest);
  // The list holds 100. The 101st drops oldest, and the new clickable n100 becomes the only row
  // shown.
  AddNotices(1, true);  // the 101st pushes out the oldest, which was clickable and in view
  EXPECT_EQ(notices_.Entries().size(), 100u);
  EXPECT_EQ(notices_.Entries().front(), second);
  EXPECT_FALSE(oldest->InWindow());
  EXPECT_EQ(VisibleTexts(), QStringList({"n100"}));

  // Whoever still holds it (an event, a timer) may still read and change it; the window is
  // no longer affected.
  oldest->text = "spent";
  oldest->clickAction = nullptr;
  // Updating a dropped entry, with or without an action, leaves the window as it is.
  notices_.UpdateEntry(oldest);
  oldest->clickAction = [&](const NotifyEntry&) { ++oldestClicks; };
  notices_.UpdateEntry(oldest);
  EXPECT_EQ(VisibleTexts(), QStringList({"n100"}));
  EXPECT_EQ(notices_.FindEntry(event.Get()), second);
  second->events.clear();
  // oldest still lists the event, but a dropped entry is not searched.
  EXPECT_EQ(notices_.FindEntry(event.Get()), nullptr) << "a dropped notice is never found";
  EXPECT_EQ(notices_.FindEntry(otherEvent.Get()), nullptr);
  // Row 0 is now n100, so oldest's action is not run.
  notices_.Pressed(InRow(0));
  EXPECT_EQ(oldestClicks, 0);
}

TEST_F(NotifyControllerTest, ClearHidesAndLetsGoOfEveryNotice) {
  AddNotices(3, true);
  notices_.Popup(true, false);
  // Clear hides the window, drops every entry and marks each one as out of the window. A later
  // Popup has nothing to show.
  notices_.Clear();
  EXPECT_FALSE(view_.visible);
  EXPECT_TRUE(notices_.Entries().empty());
  EXPECT_EQ(notices_.ActionableInView(), 0);
  for (const auto& e : entries_) EXPECT_FALSE(e->InWindow());
  notices_.Popup(false, true);
  EXPECT_FALSE(notices_.Shown());
}

TEST_F(NotifyControllerTest, AnimationIsUsedOnlyWhenTheWindowComesUp) {
  notices_.SetAnimation(PopupAnimation::Fade);
  AddNotices(1);
  notices_.Popup(false, true);
  EXPECT_EQ(view_.lastShowAnimation, PopupAnimation::Fade);
  AddNotices(1);  // already up: no second fade-in
  // A notice added while the window is up updates it without an animation, so the last show
  // records None.
  EXPECT_EQ(view_.lastShowAnimation, PopupAnimation::None);
}

}  // namespace
