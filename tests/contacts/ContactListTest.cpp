// Shape of the contact list: twin groups, purging, remembered expansion, the offline header,
// lookups, moves to the top, blinking, and what rows tell the accessibility tree.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "ContactListFixture.h"
#include "contacts/ContactListDelegate.h"

namespace kestrum::test {

// Each group is a pair of nodes, one under each header. The online twin stays hidden while none of
// its contacts is online.
TEST_F(ContactListTest, ContactAddedToNewGroupCreatesTwinsOnlineOneHiddenUntilSomeoneComesOnline) {
  Add("Friends", "ann@example.org");
  TContactNodeData* online = Group(true, "Friends");
  TContactNodeData* offline = Group(false, "Friends");
  ASSERT_NE(online, nullptr);
  ASSERT_NE(offline, nullptr);
  EXPECT_TRUE(online->online);
  EXPECT_FALSE(offline->online);
  EXPECT_TRUE(Hidden(online));
  EXPECT_FALSE(Hidden(offline));
  EXPECT_EQ(Rows(offline), QStringList{"ann@example.org"});
  EXPECT_FALSE(list_.IsOnline("ann@example.org"));

  Add("Friends", "bob@example.org");
  // Going online moves Bob's row from the offline twin to the online one, which then shows; each
  // header counts one contact.
  list_.SetOnline("bob@example.org", true);
  EXPECT_FALSE(Hidden(online));
  EXPECT_EQ(Rows(online), QStringList{"bob@example.org"});
  EXPECT_EQ(Rows(offline), QStringList{"ann@example.org"});
  EXPECT_EQ(list_.CountContacts(true), 1);
  EXPECT_EQ(list_.CountContacts(false), 1);

  // The last offline contact going online leaves an empty, hidden offline twin.
  list_.SetOnline("ann@example.org", true);
  EXPECT_EQ(Rows(online), (QStringList{"ann@example.org", "bob@example.org"}));
  EXPECT_TRUE(Hidden(offline));
  // Going offline again brings the row back and shows the offline twin once more.
  list_.SetOnline("ann@example.org", false);
  EXPECT_FALSE(Hidden(offline));
  EXPECT_EQ(Rows(offline), QStringList{"ann@example.org"});
}

// Removing a contact purges a group only when neither twin holds a row; an empty twin meanwhile is
// only hidden.
TEST_F(ContactListTest, GroupIsPurgedOnlyWhenBothTwinsAreEmpty) {
  Add("Work", "ann@example.org");
  Add("Work", "bob@example.org");
  Add("Home", "eve@example.org");
  list_.SetOnline("bob@example.org", true);

  list_.RemoveContact("ann@example.org");  // offline twin empty, online twin still has bob
  EXPECT_NE(Group(false, "Work"), nullptr);
  EXPECT_NE(Group(true, "Work"), nullptr);
  EXPECT_TRUE(Hidden(Group(false, "Work")));
  // Home is expected before Work although Work was added first.
  EXPECT_EQ(list_.GroupNames(), (QStringList{"Home", "Work"}));

  // Removal matches without regard to letter case or resource, so this removes Bob, the last
  // member of Work, and both twins go.
  list_.RemoveContact("BOB@example.org/laptop");
  EXPECT_EQ(Group(false, "Work"), nullptr);
  EXPECT_EQ(Group(true, "Work"), nullptr);
  EXPECT_EQ(list_.GroupNames(), QStringList{"Home"});
  EXPECT_FALSE(list_.HasContact("bob@example.org"));
  EXPECT_NE(Group(false, "Home"), nullptr);  // each group judged by itself
}

TEST_F(ContactListTest, CollapsedGroupComesBackCollapsedAfterItWasPurged) {
  Add("Work", "ann@example.org");
  TContactNodeData* offline = Group(false, "Work");
  // Collapsing is recorded by group name and twin, and GroupInfo reads it back. The record
  // outlives the group's nodes, as the next steps show.
  list_.ToggleGroup(offline);
  EXPECT_FALSE(list_.isExpanded(list_.IndexOf(offline)));
  bool expanded = true;
  ASSERT_TRUE(list_.GroupInfo("Work", false, &expanded));
  EXPECT_FALSE(expanded);

  list_.RemoveContact("ann@example.org");
  ASSERT_EQ(Group(false, "Work"), nullptr);
  Add("work", "bob@example.org");  // same group, other letter case
  offline = Group(false, "Work");
  ASSERT_NE(offline, nullptr);
  // The remembered collapsed state survives both the purge and the change of letter case. The
  // online twin, never toggled, opens expanded.
  EXPECT_FALSE(offline->expanded);
  EXPECT_FALSE(list_.isExpanded(list_.IndexOf(offline)));
  EXPECT_TRUE(list_.isExpanded(list_.IndexOf(Group(true, "work"))));

  // A collapsed online twin makes a new offline twin start collapsed too.
  Add("Home", "eve@example.org");
  // Only the online twin is collapsed here. After the purge, the recreated offline twin takes its
  // state from it.
  list_.ToggleGroup(Group(true, "Home"));
  list_.RemoveContact("eve@example.org");
  ASSERT_EQ(Group(false, "Home"), nullptr);
  Add("Home", "eve@example.org");
  EXPECT_FALSE(Group(true, "Home")->expanded);
  EXPECT_FALSE(Group(false, "Home")->expanded);

  list_.Reset();  // a new list forgets
  Add("Work", "ann@example.org");
  EXPECT_TRUE(Group(false, "Work")->expanded);
}

TEST_F(ContactListTest, HidingOfflineContactsHidesTheWholeOfflineHeaderAtOnce) {
  Add("Work", "ann@example.org");
  EXPECT_FALSE(Hidden(list_.OfflineHeader()));
  list_.SetHideOfflineContacts(true);
  EXPECT_TRUE(Hidden(list_.OfflineHeader()));
  EXPECT_FALSE(Hidden(list_.OnlineHeader()));
  // The hide setting outlives Reset: the rebuilt offline header is hidden at once.
  list_.Reset();
  EXPECT_TRUE(Hidden(list_.OfflineHeader()));
  list_.SetHideOfflineContacts(false);
  EXPECT_FALSE(Hidden(list_.OfflineHeader()));
}

TEST_F(ContactListTest, ListWithoutSeparationHasOneHeaderAndNoOnlineTwins) {
  TContactListOptions options = TContactListOptions::SystemList();
  options.rootNodeName = "System";
  list_.SetOptions(options);
  list_.Reset();
  // Without online/offline separation there is no online header. The only top row is the offline
  // header, captioned with rootNodeName.
  EXPECT_EQ(list_.OnlineHeader(), nullptr);
  ASSERT_EQ(list_.Model().rowCount(), 1);
  EXPECT_EQ(list_.OfflineHeader()->caption, "System");
  Add("Services", "icq.example.org");
  list_.SetOnline("icq.example.org", true);  // stays where it is
  EXPECT_EQ(Rows(Group(false, "Services")), QStringList{"icq.example.org"});
  EXPECT_TRUE(list_.IsOnline("icq.example.org"));
  list_.RemoveContact("icq.example.org");
  // The group is purged here with only one twin to check.
  EXPECT_EQ(Group(false, "Services"), nullptr);
}

TEST_F(ContactListTest, LookupIgnoresLetterCaseAndResource) {
  Add("Work", "Ann@Example.org");
  Add("Work", "bob@example.org/home");
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"ann@example.org", "Ann@Example.org"},
      {"ANN@EXAMPLE.ORG/phone", "Ann@Example.org"},
      {"bob@example.org", "bob@example.org/home"},
      {"Bob@Example.org/work", "bob@example.org/home"},
      {"ann@example.com", nullptr},
      {"example.org", nullptr},
      {"", nullptr},
  };
  // FindContact must return the stored spelling. A bare domain and an empty address match nothing,
  // and HasContact agrees with FindContact on each miss.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    TContactNodeData* node = list_.FindContact(c.asked);
    if (c.found == nullptr) {
      EXPECT_EQ(node, nullptr);
      EXPECT_FALSE(list_.HasContact(c.asked));
    } else {
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->item->Jid(), c.found);
    }
  }
  // Unlike FindContact, FindContactByJID is expected to miss when the resource differs in letter
  // case.
  EXPECT_NE(list_.FindContactByJID("bob@example.org/home"), nullptr);
  EXPECT_EQ(list_.FindContactByJID("bob@example.org/HOME"), nullptr);

  // Adding the same address again moves the row instead of adding a second one.
  auto again = std::make_shared<ContactItemValue>("ann@example.org", "Ann");
  list_.AddContact("Home", again);
  // The row keeps its first spelling and moves from Work to Home. The count stays at two, Ann and
  // Bob.
  EXPECT_EQ(Rows(Group(false, "Home")), QStringList{"Ann@Example.org"});
  EXPECT_EQ(list_.CountContacts(false), 2);
  list_.RemoveContact("ann@example.org");
  EXPECT_EQ(list_.FindContact("ann@example.org"), nullptr);
  list_.SetContactImage("ann@example.org", 3);  // no row: nothing happens
  EXPECT_FALSE(list_.IsOnline("ann@example.org"));

  // Another resource of a listed address is the same contact: the row moves, none is added.
  list_.AddContact("Home", std::make_shared<ContactItemValue>("bob@example.org/work", "Bob"));
  EXPECT_EQ(Rows(Group(false, "Home")), QStringList{"bob@example.org/home"});
  // Ann was removed above, so Bob is now the only offline contact.
  EXPECT_EQ(list_.CountContacts(false), 1);
}

TEST_F(ContactListTest, PendingEventMovesContactToTopAndShowsItsIconUntilCleared) {
  Add("Work", "ann@example.org");
  Add("Work", "bob@example.org");
  Add("Work", "eve@example.org");
  list_.SetContactImage("eve@example.org", 4);
  // A pending event moves Eve above Ann and Bob, and the event icon, 9, is shown in place of her
  // contact image, 4.
  list_.SetEventImage("eve@example.org", 9);
  TContactNodeData* eve = list_.FindContact("eve@example.org");
  EXPECT_EQ(Rows(Group(false, "Work")).first(), "eve@example.org");
  EXPECT_EQ(ContactListDelegate::ContactIcon(*eve), 9);

  list_.MoveToTop("bob@example.org");
  list_.SetEventImage("eve@example.org", -1);
  // Clearing the event leaves Eve where she is, and MoveToTop puts Bob above Ann. Once the event
  // image is -1, the icon falls back to 4.
  EXPECT_EQ(Rows(Group(false, "Work")), (QStringList{"eve@example.org", "bob@example.org", "ann@example.org"}));
  EXPECT_EQ(ContactListDelegate::ContactIcon(*eve), 4);

  // The item passed only carries Bob's address; his existing row is the one moved.
  list_.MoveContactToGroup("Home", *std::make_shared<ContactItemValue>("bob@example.org", "Bob"));
  EXPECT_EQ(Rows(Group(false, "Home")), QStringList{"bob@example.org"});
  EXPECT_EQ(list_.GroupMembers("Work"), (QStringList{"eve@example.org", "ann@example.org"}));
  // An unknown group gives an empty list, not a failure.
  EXPECT_TRUE(list_.GroupMembers("Nowhere").isEmpty());
}

TEST_F(ContactListTest, BlinkingRowsAreBlankedEveryOtherTickOfTheTimer) {
  Add("Work", "ann@example.org");
  Add("Work", "bob@example.org");
  list_.SetContactImage("ann@example.org", 2);
  ASSERT_FALSE(timers_.Timers().empty());
  // The fixture's FakeTimerFactory records every timer the list makes, so the test can fire it by
  // hand.
  FakeTimer& timer = *timers_.Timers().front();  // the blink timer is the list's first
  EXPECT_FALSE(timer.IsActive());

  list_.SetBlinking("ann@example.org", true);
  list_.SetBlinking("ann@example.org", true);  // once in the set
  EXPECT_TRUE(timer.IsActive());
  // The timer runs only while at least one row blinks.
  EXPECT_EQ(timer.Interval(), std::chrono::milliseconds(500));
  QSignalSpy ticks(&list_, &TContactListEx::blinkTicked);
  TContactNodeData* ann = list_.FindContact("ann@example.org");
  TContactNodeData* bob = list_.FindContact("bob@example.org");

  // Each Fire flips the phase. Only rows in the blink set are blanked, and a blanked row reports
  // no icon (-1).
  ASSERT_TRUE(timer.Fire());
  EXPECT_TRUE(ann->blanked);
  EXPECT_EQ(ContactListDelegate::ContactIcon(*ann), -1);
  EXPECT_FALSE(bob->blanked);
  ASSERT_TRUE(timer.Fire());
  EXPECT_FALSE(ann->blanked);
  ASSERT_EQ(ticks.count(), 2);
  EXPECT_FALSE(ticks.at(0).at(0).toBool());  // the inverse of the new phase
  EXPECT_TRUE(ticks.at(1).at(0).toBool());

  // A third fire leaves Ann blanked. Turning her blinking off must unblank her and, with the set
  // now empty, stop the timer.
  timer.Fire();
  list_.SetBlinking("ann@example.org", false);
  EXPECT_FALSE(ann->blanked);
  EXPECT_FALSE(timer.IsActive());

  // A row deleted while blinking leaves the set first.
  list_.SetBlinking("bob@example.org", true);
  list_.RemoveContact("bob@example.org");
  EXPECT_FALSE(timer.IsActive());
  // After the last blinking row is removed, tick and phase are expected to differ.
  EXPECT_TRUE(list_.BlinkTick() != list_.BlinkPhase());
}

TEST_F(ContactListTest, RowsGivePlainNamesAndStatusToTheAccessibilityTreeAndTooltips) {
  auto ann = Add("Work", "ann@example.org", "<b>Ann</b> & co");
  ann->SetStatusText("at <i>lunch</i>");
  list_.SetOnline("ann@example.org", true);
  const QModelIndex index = list_.IndexOf(list_.FindContact("ann@example.org"));
  // The display role keeps the markup exactly as given.
  EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "<b>Ann</b> & co");
  // The description is the state word, then the status text unchanged.
  EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), "Online: at <i>lunch</i>");
  const QString tip = index.data(Qt::ToolTipRole).toString();
  // The tooltip escapes the name, so markup in a name shows as text and never as formatting.
  EXPECT_TRUE(tip.contains("&lt;b&gt;Ann&lt;/b&gt; &amp; co")) << tip.toStdString();
  EXPECT_FALSE(tip.contains("<b>")) << tip.toStdString();
  EXPECT_TRUE(tip.contains("Subscription: None"));
  EXPECT_EQ(list_.IndexOf(Group(true, "Work")).data(Qt::DisplayRole).toString(), "Work");
  // Group rows give a caption but no tooltip.
  EXPECT_TRUE(list_.IndexOf(Group(true, "Work")).data(Qt::ToolTipRole).toString().isEmpty());

  list_.SetHintsEnabled(false);
  // With hints off, the tooltip role gives an invalid value rather than an empty string.
  EXPECT_FALSE(index.data(Qt::ToolTipRole).isValid());
}

TEST_F(ContactListTest, TransferRowsAndInfoRowsSitWhereTheyBelong) {
  Add("Work", "ann@example.org");
  // The address is matched without regard to case. The transfer row goes under the contact row,
  // which is expanded so the bar can be seen.
  TContactNodeData* transfer = list_.AddTransferNode("ANN@example.org", 5, Qt::green);
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(transfer->parent, list_.FindContact("ann@example.org"));
  EXPECT_TRUE(list_.isExpanded(list_.IndexOf(transfer->parent)));
  list_.SetTransferPercent(transfer, 40);
  EXPECT_EQ(list_.IndexOf(transfer).data(Qt::DisplayRole).toString(), "40%");
  // With no such contact there is nowhere to put the row, so null comes back.
  EXPECT_EQ(list_.AddTransferNode("nobody@example.org", 5, Qt::green), nullptr);

  TContactNodeData* info = list_.AddInfoNode(list_.OfflineHeader(), "Connecting...");
  EXPECT_EQ(info->kind, NodeKind::Info);
  EXPECT_EQ(info->parent, list_.OfflineHeader());
  // Info rows can be neither edited nor dragged; transfer rows can be dragged.
  EXPECT_FALSE(list_.Model().flags(list_.IndexOf(info)) & Qt::ItemIsEditable);
  EXPECT_FALSE(list_.Model().flags(list_.IndexOf(info)) & Qt::ItemIsDragEnabled);
  EXPECT_TRUE(list_.Model().flags(list_.IndexOf(transfer)) & Qt::ItemIsDragEnabled);
}

TEST_F(ContactListTest, RenamingReportsTheTextOnlyWhenItChanged) {
  Add("Work", "ann@example.org", "Ann");
  list_.resize(300, 300);
  list_.show();
  QSignalSpy renamed(&list_, &TContactListEx::renamed);
  TContactNodeData* ann = list_.FindContact("ann@example.org");

  // The box opens with the whole name selected and wide enough to type in.
  list_.EditNode(ann);
  auto* edit = list_.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "Ann");
  EXPECT_EQ(edit->selectedText(), "Ann");
  EXPECT_GE(edit->width(), 30);
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &end);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);  // acts as Left
  QCoreApplication::sendEvent(edit, &up);
  // End puts the cursor at 3, after "Ann", and Up moves it back one place.
  EXPECT_EQ(edit->cursorPosition(), 2);
  // Tab must neither insert a character nor leave the box. So "x" lands at position 2: "An" + "x"
  // + "n" = "Anxn".
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  QCoreApplication::sendEvent(edit, &tab);
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QCoreApplication::sendEvent(edit, &x);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &enter);
  QCoreApplication::processEvents();  // the delegate ends editing from the event loop
  ASSERT_EQ(renamed.count(), 1);
  EXPECT_EQ(renamed.at(0).at(1).toString(), "Anxn");
  // Deletes the closed box now, so the next findChild cannot return it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  list_.EditNode(Group(false, "Work"));
  edit = list_.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "Work");
  QKeyEvent enterAgain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &enterAgain);
  QCoreApplication::processEvents();
  EXPECT_EQ(renamed.count(), 1);  // unchanged text: no rename
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  list_.EditNode(list_.OfflineHeader());  // headers are not renamed
  EXPECT_EQ(list_.viewport()->findChild<QLineEdit*>(), nullptr);
}

// What becomes of a rename under way when its box is destroyed before Enter or Escape.
TEST_F(ContactListTest, RenameBoxDestroyedMidEditRenamesOnlyARowThatIsStillThere) {
  // Each case runs meanwhile between the typing and the event loop, then counts the renamed
  // signals.
  struct Case {
    const char* what;
    bool type;  // the user changed the text first
    std::function<void(TContactListEx&, QLineEdit*)> meanwhile;
    int renames;
  } cases[] = {
      {"box destroyed with a changed text", true, [](TContactListEx&, QLineEdit* edit) { delete edit; }, 1},
      {"box destroyed unchanged", false, [](TContactListEx&, QLineEdit* edit) { delete edit; }, 0},
      {"row removed, then the same address added again", true,
       [](TContactListEx& list, QLineEdit*) {
         // Even with the same address, the re-added row is a new node, so the pending rename must
         // not reach it.
         list.RemoveContact("ann@example.org");
         list.AddContact("Work", std::make_shared<ContactItemValue>("ann@example.org", "Ann"));
       },
       0},
      {"group purged", true,
       [](TContactListEx& list, QLineEdit*) {
         list.RemoveContact("ann@example.org");
         list.PurgeEmptyGroups();
       },
       0},
      {"list rebuilt", true, [](TContactListEx& list, QLineEdit*) { list.Reset(); }, 0},
  };
  list_.resize(300, 300);
  list_.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a freshly rebuilt list with Ann in Work.
    list_.Reset();
    Add("Work", "ann@example.org", "Ann");
    QSignalSpy renamed(&list_, &TContactListEx::renamed);
    TContactNodeData* ann = list_.FindContact("ann@example.org");
    list_.EditNode(ann);
    auto* edit = list_.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    if (c.type) {
      QTest::keyClick(edit, Qt::Key_End);
      // End, then "ie", makes the text "Annie".
      QTest::keyClicks(edit, "ie");
    }
    c.meanwhile(list_, edit);
    // Lets the queued end of editing run, then deletes any box left behind.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list_.viewport()->findChild<QLineEdit*>(), nullptr);
    ASSERT_EQ(renamed.count(), c.renames);
    if (c.renames == 1) {
      // The rename names the node being edited when the box opened.
      EXPECT_EQ(renamed.at(0).at(0).value<TContactNodeData*>(), ann);
      EXPECT_EQ(renamed.at(0).at(1).toString(), "Annie");
    }
    // The list goes on editing as before.
    list_.EditNode(list_.FindContact("ann@example.org") ? list_.FindContact("ann@example.org") : Group(false, "Work"));
    if (auto* next = list_.viewport()->findChild<QLineEdit*>()) {
      QTest::keyClick(next, Qt::Key_Escape);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(renamed.count(), c.renames);
  }
}

TEST_F(ContactListTest, ListDestroyedWhileRenamingReportsNothing) {
  auto list = std::make_unique<TContactListEx>(timers_);
  list->AddContact("Work", std::make_shared<ContactItemValue>("ann@example.org", "Ann"));
  list->resize(300, 300);
  list->show();
  int renames = 0;
  QObject::connect(list.get(), &TContactListEx::renamed, [&renames] { ++renames; });
  list->EditNode(list->FindContact("ann@example.org"));
  auto* edit = list->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "Bo");
  // Destroying the list with changed text in an open box must emit nothing. The counter is a plain
  // lambda capture, which stays readable after the list is gone.
  list.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(renames, 0);
}

TEST_F(ContactListTest, ClicksSelectToggleGroupsRunHandlersAndReportTheRow) {
  Add("Work", "ann@example.org", "Ann");
  list_.resize(300, 300);
  list_.show();
  list_.doItemsLayout();
  TContactNodeData* group = Group(false, "Work");
  TContactNodeData* ann = list_.FindContact("ann@example.org");
  int handled = 0;
  // The handler is attached to this node only, and it runs on a plain left click.
  list_.SetNodeClickHandler(ann, [&handled](TContactListEx&) { ++handled; });
  QSignalSpy right(&list_, &TContactListEx::nodeRightClicked);
  QSignalSpy doubled(&list_, &TContactListEx::nodeDoubleClicked);
  auto centre = [this](const TContactNodeData* node) { return list_.visualRect(list_.IndexOf(node)).center(); };

  const QPoint annAt = centre(ann);
  QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, annAt);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(list_.FocusedItem().get(), ann->item.get());

  QTest::mouseClick(list_.viewport(), Qt::RightButton, {}, annAt);
  ASSERT_EQ(right.count(), 1);
  EXPECT_EQ(right.at(0).at(0).value<TContactNodeData*>(), ann);

  QTest::mouseDClick(list_.viewport(), Qt::LeftButton, {}, annAt);
  // Only at least one signal is required; the last one must name Ann.
  ASSERT_GE(doubled.count(), 1);
  EXPECT_EQ(doubled.last().at(0).value<TContactNodeData*>(), ann);

  // A click on a group row collapses it and records the collapse, just as ToggleGroup does.
  QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, centre(group));
  EXPECT_FALSE(group->expanded);
  EXPECT_FALSE(list_.isExpanded(list_.IndexOf(group)));
  bool remembered = true;
  ASSERT_TRUE(list_.GroupInfo("Work", false, &remembered));
  EXPECT_FALSE(remembered);
  QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, centre(list_.OfflineHeader()));
  EXPECT_TRUE(list_.isExpanded(list_.IndexOf(list_.OfflineHeader())));  // headers stay open
}

// The window behind the list has a menu of its own; it opens only where no row menu did.
TEST_F(ContactListTest, RowMenusKeepTheWindowsContextMenuAway) {
  QWidget window;
  // With this policy the window emits customContextMenuRequested, which the spy counts.
  window.setContextMenuPolicy(Qt::CustomContextMenu);
  list_.setParent(&window);
  // The list is a fixture member but the window is local. Detaching before the window is destroyed
  // keeps Qt's parent deletion from deleting list_, which the fixture then destroys again.
  const auto unparent = qScopeGuard([this] { list_.setParent(nullptr); });
  Add("Work", "ann@example.org", "Ann");
  window.resize(300, 300);
  list_.resize(300, 300);
  window.show();
  list_.doItemsLayout();
  QSignalSpy windowMenu(&window, &QWidget::customContextMenuRequested);
  // A point near the bottom of the viewport, below the single contact row, where no node is found.
  const QPoint below(10, list_.viewport()->height() - 5);
  ASSERT_EQ(list_.NodeAt(list_.indexAt(below)), nullptr);

  struct Case {
    const char* what;
    QPoint at;
    QContextMenuEvent::Reason reason;
    bool windowMenu;
  };
  const Case cases[] = {
      {"contact row", list_.visualRect(list_.IndexOf(list_.FindContact("ann@example.org"))).center(),
       QContextMenuEvent::Mouse, false},
      {"group row", list_.visualRect(list_.IndexOf(Group(false, "Work"))).center(), QContextMenuEvent::Mouse, false},
      {"header row", list_.visualRect(list_.IndexOf(list_.OfflineHeader())).center(), QContextMenuEvent::Mouse, true},
      {"empty space", below, QContextMenuEvent::Mouse, true},
      // The keyboard opens no row menu: the window's own answers it.
      {"keyboard on a row", list_.visualRect(list_.IndexOf(list_.FindContact("ann@example.org"))).center(),
       QContextMenuEvent::Keyboard, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    windowMenu.clear();
    // The event goes straight to the viewport. The window's menu is expected only where no row
    // menu took the event: header rows, empty space and keyboard requests.
    QContextMenuEvent event(c.reason, c.at, list_.viewport()->mapToGlobal(c.at));
    QApplication::sendEvent(list_.viewport(), &event);
    EXPECT_EQ(windowMenu.count(), c.windowMenu ? 1 : 0);
  }
}

}  // namespace kestrum::test
