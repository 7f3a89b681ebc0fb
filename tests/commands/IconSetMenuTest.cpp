// The contact menu's "Icon Set" submenu over two installed sets.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "commands/IconSetMenu.h"
#include "looks/IconSetManager.h"
#include "support/QtPrinters.h"

namespace kestrum::test {
namespace {

// Builds two one-icon sets in a temporary folder and fills a menu from them; changed_ collects
// each bare JID the change callback receives, with " (all)" added when it asks for every row to be
// repainted.
class IconSetMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // "R&B" carries an ampersand: the folder name drops it, the XML escapes it as &amp;, and the
    // menu must show it literally rather than as a mnemonic.
    for (const char* name : {"Classic", "R&B"}) {
      const QString folder = dir_.filePath(QString::fromLatin1(name).remove(QLatin1Char('&')));
      ASSERT_TRUE(QDir().mkpath(folder));
      QFile file(folder + QStringLiteral("/icondef.xml"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QStringLiteral("<icondef><name>%1</name><icon type='Kestrum.Icon.Online'>"
                                "<graphic type='image/png'>online.png</graphic></icon></icondef>")
                     .arg(QString::fromLatin1(name).replace(QLatin1Char('&'), QStringLiteral("&amp;")))
                     .toUtf8());
      file.close();
      ASSERT_TRUE(icons_.LoadPackage(folder));
    }
    // Both packages load, so the menu should show exactly two set entries.
    ASSERT_EQ(icons_.SetCount(), 2);
  }
  // Returns the first action whose text matches exactly, or nullptr; menu texts hold the ampersand
  // doubled, so callers pass "R&&B".
  QAction* Entry(const QString& text) const {
    for (QAction* action : menu_.actions())
      if (action->text() == text) return action;
    return nullptr;
  }
  QStringList Checked() const {
    QStringList texts;
    for (QAction* action : menu_.actions())
      if (action->isChecked()) texts << action->text();
    return texts;
  }
  void Fill(const QString& jid) {
    // everyRow is set when the chosen pattern covers more than one contact.
    FillIconSetMenu(menu_, icons_, jid, [this](const QString& bareJid, bool everyRow) {
      changed_ << bareJid + (everyRow ? QStringLiteral(" (all)") : QString());
    });
  }

  QTemporaryDir dir_;
  TIconSetManager icons_;
  QMenu menu_;
  QStringList changed_;
};

TEST_F(IconSetMenuTest, PatternsTakeAtAndPercentLiterallyAndCoverAServicesJids) {
  EXPECT_EQ(IconSetPatternFor(QStringLiteral("wren@example.org")), QStringLiteral("wren[@]example.org"));
  EXPECT_EQ(IconSetPatternFor(QStringLiteral("50%off@gw.example.org")), QStringLiteral("50[%]off[@]gw.example.org"));
  EXPECT_EQ(IconSetPatternFor(QStringLiteral("icq.example.org")), QStringLiteral("*icq.example.org"));
}

TEST_F(IconSetMenuTest, DefaultThenOneTickedEntryPerSetAndChoosingMovesThePattern) {
  const QString jid = QStringLiteral("wren@example.org");
  Fill(jid);
  const QList<QAction*> actions = menu_.actions();
  // The four entries are the default entry, a separator, then one entry per set in load order.
  ASSERT_EQ(actions.size(), 4);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), QStringLiteral("Classic"));
  EXPECT_EQ(actions[3]->text(), QStringLiteral("R&&B")) << "a set's name is no mnemonic";
  EXPECT_EQ(Checked(), QStringList{actions[0]->text()}) << "a contact without a set uses the default";

  Entry(QStringLiteral("R&&B"))->trigger();
  // Choosing an entry adds the contact's pattern to that set, and the callback runs once with the
  // bare JID.
  EXPECT_EQ(icons_.SetForJID(jid)->name, QStringLiteral("R&B"));
  EXPECT_EQ(changed_, QStringList{jid});
  Fill(jid);
  EXPECT_EQ(Checked(), QStringList{QStringLiteral("R&&B")});

  // Moving on leaves the pattern in one set only.
  Entry(QStringLiteral("Classic"))->trigger();
  // Moving to Classic removes the pattern from R&B, so a JID matches one set only.
  EXPECT_EQ(icons_.SetByName(QStringLiteral("R&B"))->patterns, QStringList());
  EXPECT_EQ(icons_.SetByName(QStringLiteral("Classic"))->patterns, QStringList{QStringLiteral("wren[@]example.org")});

  Fill(jid);
  // The first entry is the default; choosing it removes the pattern, and SetForJID falls back to
  // the default set.
  menu_.actions().first()->trigger();
  EXPECT_TRUE(icons_.SetByName(QStringLiteral("Classic"))->patterns.isEmpty());
  EXPECT_EQ(icons_.SetForJID(jid), icons_.DefaultSet());
}

TEST_F(IconSetMenuTest, AServicesSetReachesEveryJidOfTheServiceAndRepaintsEveryRow) {
  Fill(QStringLiteral("icq.example.org"));
  Entry(QStringLiteral("R&&B"))->trigger();
  // A service's pattern reaches all of its contacts, so the callback asks for every row.
  EXPECT_EQ(changed_, QStringList{QStringLiteral("icq.example.org (all)")});
  EXPECT_EQ(icons_.SetForJID(QStringLiteral("12345@icq.example.org"))->name, QStringLiteral("R&B"));
  // The service's contacts show the service's set as theirs.
  Fill(QStringLiteral("12345@icq.example.org"));
  EXPECT_EQ(Checked(), QStringList{QStringLiteral("R&&B")});
}

}  // namespace
}  // namespace kestrum::test
