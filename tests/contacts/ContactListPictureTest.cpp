// What the rows look like: transfer bars measured pixel by pixel, and whole lists against
// reference pictures.
#include <QPainter>

#include "ContactListFixture.h"
#include "contacts/ContactListDelegate.h"
#include "looks/IconSetManager.h"
#include "support/ReferenceImage.h"

namespace kestrum::test {

namespace {

// kBar is the fill the test gives the node. kOutline is only expected, never set, so it checks the
// colour the delegate itself draws around the bar.
const QColor kBar(0x20, 0xA0, 0x40);
const QColor kOutline(0xA6, 0xCA, 0xF0);

// Paints one transfer row, 200 by 20, on white with the packaged font. The pixels then depend only
// on the delegate, the percentage and the selection.
QImage TransferRow(int percent, bool selected = false) {
  ContactListDelegate delegate;
  TContactNodeData node;
  node.kind = NodeKind::Transfer;
  node.percent = percent;
  node.barColor = kBar;
  QImage image(200, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  delegate.PaintRow(&painter, image.rect(), node, selected, PackagedFont());
  return image;
}

}  // namespace

TEST(ContactListPicture, TransferBarIsEmptyAtZeroAndFullAtHundredPercent) {
  // Row 200 wide: the bar's box spans x 62..197, its inside x 63..196 (134 pixels).
  struct Case {
    int percent;
    int lastFilled;  // -1: nothing filled
  } cases[] = {{0, -1}, {1, 63}, {50, 129}, {100, 196}, {150, 196}, {-20, -1}};
  // The expected last filled pixel for each case is a share of the 134 inside pixels. At 50 that
  // is 67 pixels, x 63..129; at 1 it is a single pixel, x 63. Out-of-range values are expected
  // clamped: 150 paints like 100, and -20 like 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const QImage row = TransferRow(c.percent);
    // The box outline must be there at the left edge, the right edge and the top (y 2) whatever
    // the percentage.
    EXPECT_EQ(row.pixelColor(62, 10), kOutline);
    EXPECT_EQ(row.pixelColor(197, 10), kOutline);
    EXPECT_EQ(row.pixelColor(100, 2), kOutline);
    for (int x = 63; x <= 196; ++x) {
      const QColor expected = x <= c.lastFilled ? kBar : QColor(Qt::white);
      // ASSERT ends the test at the first wrong pixel instead of reporting up to 134 failures.
      ASSERT_EQ(row.pixelColor(x, 10), expected) << "x " << x;
    }
  }
}

class ContactListPictureTest : public ContactListTest {
 protected:
  // Everything that could change the picture between machines is fixed here: icons, font, base and
  // highlight colours, background, frame and scroll bars.
  void SetUp() override {
    ASSERT_TRUE(icons_.LoadPackage(QStringLiteral(KESTRUM_SOURCE_ICONS_DIR)));
    list_.SetIcons(&icons_);
    list_.setFont(PackagedFont());
    QPalette palette = list_.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    list_.setPalette(palette);
    list_.SetBackground(Qt::white);
    list_.setFrameShape(QFrame::NoFrame);
    list_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

  // Forces the item layout at the new size before grabbing, so the rows added just before are
  // placed in the picture.
  QImage Picture(int width, int height) {
    list_.resize(width, height);
    list_.doItemsLayout();
    return list_.grab().toImage();
  }

  TIconSetManager icons_;
};

// One picture holds most row states: away over online, a pending event icon, offline contacts, a
// transfer at 40%, a collapsed group and a current row.
TEST_F(ContactListPictureTest, MainListRows) {
  Add("Work", "ann@example.org", "Ann Smith");
  Add("Work", "bob@example.org", "Bob <b>Jones</b>");
  Add("Family", "eve@example.org", "Eve");
  Add("Family", "dan@example.org", "Dan");
  Add("Old friends", "liz@example.org", "Liz");
  for (const char* jid : {"ann@example.org", "bob@example.org"}) {
    list_.SetOnline(jid, true);
    list_.SetContactImage(jid, icons_.ImageIndex("Kestrum.Icon.Online"));
  }
  // Set after the loop, so Ann's Online image is replaced by Away while Bob keeps Online.
  list_.SetContactImage("ann@example.org", icons_.ImageIndex("Kestrum.Icon.Away"));
  list_.SetEventImage("bob@example.org", icons_.ImageIndex("Kestrum.Message"));
  for (const char* jid : {"eve@example.org", "dan@example.org", "liz@example.org"})
    list_.SetContactImage(jid, icons_.ImageIndex("Kestrum.Icon.Offline"));
  TContactNodeData* transfer =
      list_.AddTransferNode("eve@example.org", icons_.ImageIndex("Kestrum.FileTrans"), QColor(0x20, 0xA0, 0x40));
  list_.SetTransferPercent(transfer, 40);
  // Old friends has only an offline member, so its offline twin is the one collapsed.
  list_.ToggleGroup(Group(false, "Old friends"));
  list_.setCurrentIndex(list_.IndexOf(list_.FindContact("dan@example.org")));

  const QImage picture = Picture(240, 230);
  EXPECT_TRUE(MatchesReferenceImage(picture, QStringLiteral(KESTRUM_CONTACTS_REFERENCE_DIR), "main-list"));
}

TEST_F(ContactListPictureTest, SystemListRows) {
  // The options take effect only when Reset rebuilds the headers, so Reset must come before any
  // Add.
  list_.SetOptions(TContactListOptions::SystemList());
  list_.Reset();
  Add("System", "example.org", "Server");
  list_.SetContactImage("example.org", icons_.ImageIndex("Kestrum.Icon.Server"));
  Add("Services", "icq.example.org", "ICQ transport");
  list_.SetContactImage("icq.example.org", icons_.ImageIndex("Kestrum.Icon.ServiceOffline"));
  Add("Pending", "sam@example.org", "sam@example.org");
  list_.SetContactImage("sam@example.org", icons_.ImageIndex("Kestrum.Icon.Pending"));
  list_.AddInfoNode(list_.OfflineHeader(), "No messages from strangers");

  const QImage picture = Picture(240, 170);
  EXPECT_TRUE(MatchesReferenceImage(picture, QStringLiteral(KESTRUM_CONTACTS_REFERENCE_DIR), "system-list"));
}

}  // namespace kestrum::test
