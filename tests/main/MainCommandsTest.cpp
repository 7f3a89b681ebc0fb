// The main window's built-in commands as the user runs them from the menus: each runs its
// handler once, and the status button offers the same entries as the main menu.
#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>

#include <functional>

#include "commands/KAPIMenus.h"
#include "commands/MainMenus.h"
#include "commands/TActionList.h"
#include "main/MainCommands.h"

namespace kestrum::test {
namespace {

// The fixture builds the main menus inside a plain window and connects a full set of handlers.
// Each handler appends its own label to ran_, so a test sees which handlers ran and how many
// times.
class MainCommands : public ::testing::Test {
 protected:
  MainCommands() {
    menus_ =
        BuildMainMenus(list_, *containers_, nullptr, &window_, QStringLiteral("Kestrum"), QStringLiteral("Kestrum"));
    MainCommandHandlers handlers;
    // The status code reaches the handler unchanged. In the cases below, Status[i] runs "status
    // i+1".
    handlers.chooseStatus = [this](int code) { ran_ << QStringLiteral("status %1").arg(code); };
    handlers.disconnect = [this] { ran_ << QStringLiteral("disconnect"); };
    handlers.changeProfile = [this] { ran_ << QStringLiteral("change profile"); };
    handlers.toggleXmlConsole = [this] { ran_ << QStringLiteral("console"); };
    handlers.nextEvent = [this] { ran_ << QStringLiteral("next event"); };
    handlers.eventToUnlisted = [this] { ran_ << QStringLiteral("unlisted"); };
    handlers.about = [this] { ran_ << QStringLiteral("about"); };
    handlers.goToSite = [this] { ran_ << QStringLiteral("site"); };
    handlers.exit = [this] { ran_ << QStringLiteral("exit"); };
    ConnectMainCommands(menus_, std::move(handlers));
  }

  QWidget window_;
  TActionList list_;
  kapi::ComPtr<TKAPIMenus> containers_ = kapi::Make<TKAPIMenus>();
  TMainMenus menus_;
  QStringList ran_;
};

// Each case picks one action from the menus, triggers it, and expects exactly one label: the
// handler ran once, and no other handler ran.
TEST_F(MainCommands, EachMenuEntryRunsItsOwnHandlerOnce) {
  struct Case {
    std::function<QAction*(const TMainMenus&)> entry;
    const char* runs;
  };
  const Case cases[] = {
      {[](const TMainMenus& m) { return m.Status[0]; }, "status 1"},  // "Connect"
      {[](const TMainMenus& m) { return m.Status[2]; }, "status 3"},
      {[](const TMainMenus& m) { return m.Status[5]; }, "status 6"},
      {[](const TMainMenus& m) { return m.Disconnect; }, "disconnect"},
      {[](const TMainMenus& m) { return m.ChangeProfile; }, "change profile"},
      {[](const TMainMenus& m) { return m.ShowXMLConsole; }, "console"},
      {[](const TMainMenus& m) { return m.NextEvent; }, "next event"},
      {[](const TMainMenus& m) { return m.EventToUnlisted; }, "unlisted"},
      {[](const TMainMenus& m) { return m.About; }, "about"},
      {[](const TMainMenus& m) { return m.GoToSite; }, "site"},
      {[](const TMainMenus& m) { return m.Exit; }, "exit"},
  };
  // ran_ is cleared for each case, so a check sees only the labels from that one trigger.
  for (const Case& c : cases) {
    ran_.clear();
    QAction* entry = c.entry(menus_);
    entry->trigger();
    EXPECT_EQ(ran_, QStringList{QString::fromLatin1(c.runs)}) << entry->text().toStdString();
  }
}

// The status button's menu holds the same QAction objects as the main menu, not copies. After the
// separators are skipped, the kStatusEntryCount status entries come first and Disconnect comes
// last.
TEST_F(MainCommands, TheStatusButtonOffersTheMainMenusEntriesThenDisconnect) {
  QMenu statusMenu;
  FillStatusMenu(statusMenu, menus_);
  QList<QAction*> entries;
  for (QAction* action : statusMenu.actions())
    if (!action->isSeparator()) entries << action;
  ASSERT_EQ(entries.size(), kStatusEntryCount + 1);
  for (int i = 0; i < kStatusEntryCount; ++i) EXPECT_EQ(entries[i], menus_.Status[i]);
  EXPECT_EQ(entries.last(), menus_.Disconnect);
  // The same actions: a status that is disabled or ticked in one menu is so in the other.
  EXPECT_TRUE(menus_.Main->actions().contains(entries[3]));

  // entries[4] is Status[4], which runs status code 5.
  entries[4]->trigger();
  EXPECT_EQ(ran_, QStringList{QStringLiteral("status 5")});
}

}  // namespace
}  // namespace kestrum::test
