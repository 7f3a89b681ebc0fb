// Drops inside one list: which row may go where, in which of the three positions, and what a
// drop does.
#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

#include "ContactListFixture.h"

namespace kestrum::test {

// Work holds ann and bob, Home holds eve, dan and liz, and Away holds tom; setting tom online puts
// him under the other header, which the cross-header cases rely on.
class ContactListDropTest : public ContactListTest {
 protected:
  void SetUp() override {
    Add("Work", "ann@example.org");
    Add("Work", "bob@example.org");
    Add("Home", "eve@example.org");
    Add("Home", "dan@example.org");
    Add("Home", "liz@example.org");
    Add("Away", "tom@example.org");
    list_.SetOnline("tom@example.org", true);
  }
  // Looks up a contact's row by its JID.
  TContactNodeData* C(const char* jid) const { return list_.FindContact(jid); }
};

TEST_F(ContactListDropTest, DropIsAcceptedOnlyWhereTheRowMayGo) {
  using M = ContactDropMode;
  // Each case pairs a dragged row and a target row (nullptr for none) with one of the three
  // positions and whether AcceptsDrop should allow it. Contacts may go above or below contacts
  // under the same header, or onto a group of that header, while groups move only above or below
  // groups of the same header. No row may go onto itself, and a header is never dragged.
  struct Case {
    const char* what;
    TContactNodeData* dragged;
    TContactNodeData* target;
    M mode;
    bool accepted;
  } cases[] = {
      {"contact on contact, same header, other group", C("ann@example.org"), C("eve@example.org"), M::Above, true},
      {"contact below contact", C("ann@example.org"), C("bob@example.org"), M::Below, true},
      {"contact on contact of the other header", C("ann@example.org"), C("tom@example.org"), M::OnNode, false},
      {"contact onto a group", C("ann@example.org"), Group(false, "Home"), M::OnNode, true},
      {"contact above a group", C("ann@example.org"), Group(false, "Home"), M::Above, false},
      {"contact below a group", C("ann@example.org"), Group(false, "Home"), M::Below, false},
      {"contact onto the group's online twin", C("ann@example.org"), Group(true, "Home"), M::OnNode, false},
      {"contact onto a header", C("ann@example.org"), list_.OfflineHeader(), M::OnNode, false},
      {"group above group", Group(false, "Home"), Group(false, "Work"), M::Above, true},
      {"group below group", Group(false, "Home"), Group(false, "Work"), M::Below, true},
      {"group onto group", Group(false, "Home"), Group(false, "Work"), M::OnNode, false},
      {"group next to a group of the other header", Group(false, "Home"), Group(true, "Work"), M::Above, false},
      {"group onto a contact", Group(false, "Home"), C("ann@example.org"), M::Above, false},
      {"row onto itself", C("ann@example.org"), C("ann@example.org"), M::OnNode, false},
      {"onto no row", C("ann@example.org"), nullptr, M::OnNode, false},
      {"header dragged", list_.OfflineHeader(), Group(false, "Work"), M::Above, false},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the case's text into any failure message.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(list_.AcceptsDrop(c.dragged, c.target, c.mode), c.accepted);
  }
}

TEST_F(ContactListDropTest, ContactDroppedOnGroupAsksForTheMoveAndSitsAfterTheFirstContact) {
  // itemMoveGroup fires when a contact changes group, carrying the item and the target group's
  // name.
  QSignalSpy moves(&list_, &TContactListEx::itemMoveGroup);
  // Above a group is refused, so nothing is emitted and no row moves.
  list_.DropNode(C("ann@example.org"), Group(false, "Home"), ContactDropMode::Above);  // refused
  EXPECT_EQ(moves.count(), 0);

  // Dropping onto Home asks for the move and, without waiting for the roster, places ann right
  // after Home's first contact, eve.
  list_.DropNode(C("ann@example.org"), Group(false, "Home"), ContactDropMode::OnNode);
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves.at(0).at(0).value<std::shared_ptr<ContactItem>>()->Jid(), "ann@example.org");
  EXPECT_EQ(moves.at(0).at(1).toString(), "Home");
  // Placed at once, before the roster confirms.
  EXPECT_EQ(Rows(Group(false, "Home")),
            (QStringList{"eve@example.org", "ann@example.org", "dan@example.org", "liz@example.org"}));
  EXPECT_EQ(Rows(Group(false, "Work")), QStringList{"bob@example.org"});
}

TEST_F(ContactListDropTest, ContactDroppedOnContactTakesItsPlace) {
  QSignalSpy moves(&list_, &TContactListEx::itemMoveGroup);
  // Reordering within one group emits nothing; above eve puts liz first.
  list_.DropNode(C("liz@example.org"), C("eve@example.org"), ContactDropMode::Above);  // same group
  EXPECT_EQ(moves.count(), 0);
  EXPECT_EQ(Rows(Group(false, "Home")), (QStringList{"liz@example.org", "eve@example.org", "dan@example.org"}));

  // Below dan, the last of the three, moves liz to the end.
  list_.DropNode(C("liz@example.org"), C("dan@example.org"), ContactDropMode::Below);
  EXPECT_EQ(Rows(Group(false, "Home")), (QStringList{"eve@example.org", "dan@example.org", "liz@example.org"}));

  // Onto eve, of another group, bob is moved to Home right after eve, and the change is signalled
  // once.
  list_.DropNode(C("bob@example.org"), C("eve@example.org"), ContactDropMode::OnNode);
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves.at(0).at(1).toString(), "Home");
  EXPECT_EQ(Rows(Group(false, "Home")),
            (QStringList{"eve@example.org", "bob@example.org", "dan@example.org", "liz@example.org"}));

  // The last contact leaving its group hides the group.
  list_.DropNode(C("ann@example.org"), C("eve@example.org"), ContactDropMode::Above);
  // Ann was Work's last contact, so Work is hidden once she leaves it.
  EXPECT_TRUE(Hidden(Group(false, "Work")));
}

TEST_F(ContactListDropTest, OwnerRemovingTheRowDuringTheMoveEndsTheDrop) {
  // The slot removes the dragged contact while the drop is running; DropNode must then stop, and
  // Home stays as it was.
  QObject::connect(
      &list_, &TContactListEx::itemMoveGroup, &list_,
      [this](const std::shared_ptr<ContactItem>& item, const QString&) { list_.RemoveContact(item->Jid()); });
  list_.DropNode(C("ann@example.org"), C("eve@example.org"), ContactDropMode::Above);
  EXPECT_FALSE(list_.HasContact("ann@example.org"));
  EXPECT_EQ(Rows(Group(false, "Home")), (QStringList{"eve@example.org", "dan@example.org", "liz@example.org"}));
}

TEST_F(ContactListDropTest, GroupsAreReorderedWithinTheirHeader) {
  // Lists the captions of the offline header's groups in display order.
  auto groups = [this] {
    QStringList names;
    for (auto& child : list_.OfflineHeader()->children) names << child->caption;
    return names;
  };
  EXPECT_EQ(groups(), (QStringList{"Work", "Home", "Away"}));
  // Above Work puts Away first; dropping it below Home then puts it back last.
  list_.DropNode(Group(false, "Away"), Group(false, "Work"), ContactDropMode::Above);
  EXPECT_EQ(groups(), (QStringList{"Away", "Work", "Home"}));
  list_.DropNode(Group(false, "Away"), Group(false, "Home"), ContactDropMode::Below);
  EXPECT_EQ(groups(), (QStringList{"Work", "Home", "Away"}));
}

// Holding a drag at the top or bottom edge scrolls a row per tick of the scroll timer, and
// only while the drag stays there.
TEST_F(ContactListTest, DragHeldAtAnEdgeScrollsTheList) {
  // Sixty contacts, c00 to c59, are more than a 200 by 150 list can show, so it needs to scroll.
  for (int i = 0; i < 60; ++i) Add("Many", QStringLiteral("c%1@example.org").arg(i, 2, 10, QLatin1Char('0')));
  list_.resize(200, 150);
  list_.show();
  list_.doItemsLayout();
  QScrollBar* bar = list_.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 3);
  // The list takes only its own drags; the pointer is where the scrolling looks.
  const std::unique_ptr<QMimeData> data(list_.NewDragData());
  auto dragTo = [&](int y) {
    QDragMoveEvent move(QPoint(50, y), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list_.viewport(), &move);
  };
  const int height = list_.viewport()->height();
  // autoScrollMargin is the band at each edge where a held drag scrolls; dragging to its middle
  // stays inside it.
  const int margin = list_.autoScrollMargin();
  QDragEnterEvent enter(QPoint(50, height / 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list_.viewport(), &enter);

  dragTo(height / 2);
  // In the middle no scroll timer runs, so firing the active timers fires none.
  EXPECT_EQ(timers_.FireActive(), 0);
  EXPECT_EQ(bar->value(), 0);

  dragTo(height - margin / 2);  // at the bottom edge
  // Each tick scrolls one row: three ticks give 3.
  for (int i = 0; i < 3; ++i) timers_.FireActive();
  EXPECT_EQ(bar->value(), 3);

  dragTo(margin / 2);  // at the top edge: back up, then stop at the first row
  timers_.FireActive();
  // At the top edge one tick goes from 3 to 2, and the next ticks reach 0, where the timer stops
  // and fires no more.
  EXPECT_EQ(bar->value(), 2);
  for (int i = 0; i < 5; ++i) timers_.FireActive();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(timers_.FireActive(), 0);

  dragTo(height - 1);
  // One tick at the bottom edge gives 1; moving back to the middle stops the timer there.
  timers_.FireActive();
  dragTo(height / 2);  // away from the edge: stops
  EXPECT_EQ(timers_.FireActive(), 0);
  EXPECT_EQ(bar->value(), 1);

  dragTo(height - 1);
  // Leaving the viewport stops scrolling even though the last move was at the edge.
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(list_.viewport(), &leave);
  EXPECT_EQ(timers_.FireActive(), 0);

  // With autoScroll off, a drag at the edge starts no timer, and the list stays at 1.
  list_.setAutoScroll(false);
  dragTo(height - 1);
  EXPECT_EQ(timers_.FireActive(), 0);
  EXPECT_EQ(bar->value(), 1);
}

}  // namespace kestrum::test
