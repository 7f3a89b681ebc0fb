/*
 * Drives the main window's command set and menus, as the fixture builds them, through the plugin
 * interfaces and checks what the Qt actions and menus then show. Commands are looked up by ID or
 * list position, added with targets and pictures, placed in menus and run. The tests fix the
 * lookup rules, the main menu's layout and the order of the five registered menus. They also fix
 * how a target's status becomes enabled and visible when a menu opens, which context a run gets,
 * how failures are reported and how branding hides commands by ID.
 */
#include <QMenuBar>
#include <QTest>

#include "CommandsFixture.h"
#include "commands/KAPICommand.h"
#include "support/QtPrinters.h"

using namespace kestrum;
using namespace kestrum::test;

namespace {

using CommandsTest = CommandsFixture;

TKestrumAction* ActionOf(const kapi::ComPtr<IKAPICommand>& command) {
  // The cast holds for commands handed out by the command set; a null command gives null, so a
  // missed lookup compares equal to nullptr.
  return command ? static_cast<TKAPICommand*>(command.Get())->Action() : nullptr;
}

QStringList Captions(QWidget* menu) {
  QStringList captions;
  for (QAction* action : menu->actions())
    captions << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("-") : action->text());
  return captions;
}

TEST_F(CommandsTest, LookupByIDOrPosition) {
  // A plain action, as event types add them for sending: counted, never a command.
  auto* sendAction = new QAction(QStringLiteral("Send File"));
  list_.Add(sendAction);
  const auto exitPosition = static_cast<std::int32_t>(list_.Actions().indexOf(m_.Exit));
  const auto sendPosition = static_cast<std::int32_t>(list_.Actions().indexOf(sendAction));
  // Although it holds Exit's position, a 16-bit integer is not taken as a position and finds
  // nothing.
  VARIANT shortInt;
  shortInt.vt = VT_I2;
  shortInt.iVal = static_cast<std::int16_t>(exitPosition);

  struct Case {
    const char* what;
    VARIANT index;
    TKestrumAction* expected;
  };
  const kapi::BStr exit(u"Kestrum.Exit"), exitLower(u"kestrum.exit"), about(u"Kestrum.About"), none(u"");
  // IDs match with letter case, and only actions that carry an ID count as commands. Misses of any
  // kind, such as an out-of-range or negative position, give a null command, not a failure,
  // because Item checks the call's result.
  const Case cases[] = {
      {"ID", ByID(exit), m_.Exit},
      {"ID in other letter case", ByID(exitLower), nullptr},
      {"another built-in ID", ByID(about), m_.About},
      {"empty ID", ByID(none), nullptr},
      {"position of a command", ByPosition(exitPosition), m_.Exit},
      {"position 0: an action without ID", ByPosition(0), nullptr},
      {"position of a plain action", ByPosition(sendPosition), nullptr},
      {"position past the end", ByPosition(sendPosition + 1), nullptr},
      {"negative position", ByPosition(-1), nullptr},
      {"16-bit integer", shortInt, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(ActionOf(Item(c.index)), c.expected) << c.what;

  std::int32_t count = 0;
  kapi::Check(set_.Commands->get_Count(&count));
  // The count covers every action in the list, plain actions such as sendAction included, so
  // positions and count agree.
  EXPECT_EQ(count, list_.Actions().size());
  // Repeated lookups return the same object, so pointers can be compared across calls.
  EXPECT_EQ(Item(u"Kestrum.Exit").Get(), Item(u"Kestrum.Exit").Get()) << "one object per command";
}

// Built-in commands have no plugin target; they run through their own handlers, as the Exit test
// shows.
TEST_F(CommandsTest, BuiltInCommandsCarryTheirIDsCaptionsAndNoTarget) {
  struct Case {
    const char16_t* id;
    const char* caption;
  };
  for (const Case& c : {Case{u"Kestrum.Contact.Add", "Add New Contact"}, Case{u"Kestrum.About", "About Kestrum"},
                        Case{u"Kestrum.Exit", "Exit Kestrum"}, Case{u"Kestrum.Security", "Security/Privacy"},
                        Case{u"Kestrum.ViewHeadlines", "View Headlines"}}) {
    const auto command = Item(c.id);
    ASSERT_TRUE(command) << kapi::Utf16ToUtf8(c.id);
    kapi::BStr text;
    kapi::Check(command->get_Text(text.Out()));
    EXPECT_EQ(text.Utf8(), c.caption);
    kapi::ComPtr<IKAPICommandTarget> target;
    kapi::Check(command->get_CommandTarget(target.Out()));
    EXPECT_FALSE(target);
  }
}

// Tools stays in the layout but hidden while nothing fills it, and the status entries come first.
TEST_F(CommandsTest, MainMenuLayout) {
  EXPECT_EQ(Captions(m_.Main), (QStringList{"Kestrum 1.3 Beta",
                                            "Connect",
                                            "Free For Chat",
                                            "Away",
                                            "Extended Away",
                                            "Do Not Disturb",
                                            "Invisible",
                                            "Disconnect",
                                            "-",
                                            "Change User/Server",
                                            "-",
                                            "Find/Add Contact",
                                            "Execute Next Event",
                                            "Event to Non-Listed Contact",
                                            "Event History",
                                            "View Headlines",
                                            "Show XML Console",
                                            "Tools",
                                            "-",
                                            "Help",
                                            "-",
                                            "Exit Kestrum"}));
  EXPECT_EQ(Captions(m_.Help), (QStringList{"About Kestrum", "Go to Kestrum Site..."}));
  EXPECT_EQ(Captions(m_.FindAdd), QStringList{"Add New Contact"});
  EXPECT_FALSE(m_.Tools->menuAction()->isVisible());
  EXPECT_TRUE(m_.ShowXMLConsole->isCheckable());
  // Each status entry carries its place counted from 1: Status[0] holds 1 and Status[1] holds 2.
  for (int i = 0; i < kStatusEntryCount; ++i) EXPECT_EQ(m_.Status[i]->data().toInt(), i + 1);
}

TEST_F(CommandsTest, OpenMainMenuShowsEveryEntryButTools) {
  m_.Main->popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_.Main));
  // A hidden action gets an empty geometry in a shown menu, so Tools takes no room while the other
  // entries do.
  EXPECT_TRUE(m_.Main->actionGeometry(m_.Tools->menuAction()).isEmpty());
  for (QAction* entry : {static_cast<QAction*>(m_.Status[0]), static_cast<QAction*>(m_.Exit), m_.Help->menuAction(),
                         m_.FindAdd->menuAction()})
    EXPECT_FALSE(m_.Main->actionGeometry(entry).isEmpty()) << entry->text().toStdString();
  // When KESTRUM_SHOTS names a folder, a picture of the open menu is saved there.
  const QString folder = qEnvironmentVariable("KESTRUM_SHOTS");
  if (!folder.isEmpty()) m_.Main->grab().save(folder + QStringLiteral("/main-menu.png"));
  m_.Main->close();
}

// Menus keep the order they were registered in, and their descriptions are empty.
TEST_F(CommandsTest, FiveMenusRegisteredInOrder) {
  std::int32_t count = 0;
  kapi::Check(menus_->get_Count(&count));
  ASSERT_EQ(count, 5);
  const char* expected[] = {"Kestrum.MenuBar", "Kestrum.Main", "Kestrum.Help", "Kestrum.FindAdd", "Kestrum.Tools"};
  for (std::int32_t i = 0; i < 5; ++i) {
    kapi::ComPtr<IKAPIMenu> menu;
    kapi::Check(menus_->get_Item(ByPosition(i), menu.Out()));
    kapi::BStr id, description;
    kapi::Check(menu->get_ID(id.Out()));
    kapi::Check(menu->get_Description(description.Out()));
    EXPECT_EQ(id.Utf8(), expected[i]);
    EXPECT_TRUE(description.Empty());
  }
  kapi::ComPtr<IKAPIMenu> outside;
  // Unlike command lookup, an out-of-range menu position is a failure, while an unknown ID gives
  // null.
  EXPECT_TRUE(FAILED(menus_->get_Item(ByPosition(5), outside.Out())));
  EXPECT_TRUE(FAILED(menus_->get_Item(ByPosition(-1), outside.Out())));
  EXPECT_FALSE(Menu(u"kestrum.main"));
}

// Both adds succeed, and lookup by ID then finds the later command, so a menu built by ID gets
// only that one.
TEST_F(CommandsTest, SameIDTwiceTheLaterWinsInLookupAndMenus) {
  const auto first = Add(u"Plugin.Same");
  const auto second = Add(u"Plugin.Same");
  EXPECT_EQ(Item(u"Plugin.Same").Get(), second.Get());
  kapi::Check(Menu(u"Kestrum.Help")->AddCommand(kapi::BStr(u"Plugin.Same").Get(), -1));
  EXPECT_EQ(m_.Help->actions().last(), ActionOf(second));
  EXPECT_FALSE(m_.Help->actions().contains(ActionOf(first)));
}

// An unknown ID returns S_OK and adds nothing. Position 0 inserts first, and position 17, past the
// end of the two-entry Help menu, fails like -2, which is not the append value -1.
TEST_F(CommandsTest, MenuAddCommandPositions) {
  Add(u"Plugin.A");
  Add(u"Plugin.B");
  const auto help = Menu(u"Kestrum.Help");
  const QStringList before = Captions(m_.Help);
  EXPECT_EQ(help->AddCommand(kapi::BStr(u"No.Such.Command").Get(), -1), S_OK);
  EXPECT_EQ(Captions(m_.Help), before) << "an unknown ID adds nothing";

  kapi::Check(help->AddCommand(kapi::BStr(u"Plugin.A").Get(), 0));
  EXPECT_EQ(m_.Help->actions().first(), list_.FindCommand(QStringLiteral("Plugin.A")));
  EXPECT_TRUE(FAILED(help->AddCommand(kapi::BStr(u"Plugin.B").Get(), 17)));
  EXPECT_TRUE(FAILED(help->AddCommand(kapi::BStr(u"Plugin.B").Get(), -2)));
  EXPECT_FALSE(m_.Help->actions().contains(list_.FindCommand(QStringLiteral("Plugin.B"))));
}

// AddNewMenu at position 1 puts the submenu second in Main, and the internal picture 3 gives it an
// icon. The menu count grows from 5 to 6, and the new menu is found by ID like the built-in ones.
TEST_F(CommandsTest, NewSubmenuCanBeFoundAndFilled) {
  kapi::Check(Menu(u"Kestrum.Main")
                  ->AddNewMenu(kapi::BStr(u"Plugin.Menu").Get(), kapi::BStr(u"Plugin Things").Get(),
                               kapi::BStr(u"Things a plugin does").Get(), 3, VARIANT_TRUE, 1));
  std::int32_t count = 0;
  kapi::Check(menus_->get_Count(&count));
  EXPECT_EQ(count, 6);
  const auto submenu = Menu(u"Plugin.Menu");
  ASSERT_TRUE(submenu);
  kapi::BStr description;
  kapi::Check(submenu->get_Description(description.Out()));
  EXPECT_EQ(description.Utf8(), "Things a plugin does");

  QAction* item = m_.Main->actions().at(1);
  ASSERT_TRUE(item->menu());
  EXPECT_EQ(item->text(), "Plugin Things");
  EXPECT_FALSE(item->icon().isNull());

  Add(u"Plugin.Inside");
  kapi::Check(submenu->AddCommand(kapi::BStr(u"Plugin.Inside").Get(), -1));
  EXPECT_EQ(item->menu()->actions(), QList<QAction*>{list_.FindCommand(QStringLiteral("Plugin.Inside"))});
}

TEST_F(CommandsTest, PicturesOfNewCommandsAndMenus) {
  const int images = list_.ImageCount();
  const auto plain = Add(u"Plugin.NoPicture");
  // Bitmap 0 with internal false means no picture: index -1 and a null icon.
  EXPECT_EQ(ActionOf(plain)->ImageIndex(), -1);
  EXPECT_TRUE(ActionOf(plain)->icon().isNull());

  // Each picture is appended to the action list's images: with N images before, the internal one
  // gets index N and bitmap 7 gets N+1.
  const auto internal = Add(u"Plugin.Internal", nullptr, 0, true);  // index 0 is a picture too
  EXPECT_EQ(ActionOf(internal)->ImageIndex(), images);
  const auto bitmap = Add(u"Plugin.Bitmap", nullptr, 7, false);
  EXPECT_EQ(ActionOf(bitmap)->ImageIndex(), images + 1);
  EXPECT_FALSE(ActionOf(bitmap)->icon().isNull());
  std::uint32_t value = 0;
  kapi::Check(bitmap->get_Bitmap(&value));
  EXPECT_EQ(value, 7u);

  // A handle that names no picture fails and leaves nothing behind.
  const auto actions = list_.Actions().size();
  kapi::ComPtr<IKAPICommand> bad;
  // Handle 99 names no picture, so AddCommand fails, hands out no command and adds no action.
  EXPECT_TRUE(FAILED(set_.Commands->AddCommand(kapi::BStr(u"Plugin.Bad").Get(), kapi::BStr(u"Bad").Get(), nullptr, 99,
                                               VARIANT_FALSE, nullptr, bad.Out())));
  EXPECT_FALSE(bad);
  EXPECT_EQ(list_.Actions().size(), actions);
  EXPECT_TRUE(FAILED(
      Menu(u"Kestrum.Main")->AddNewMenu(kapi::BStr(u"Plugin.BadMenu").Get(), nullptr, nullptr, 40, VARIANT_TRUE, -1)));
  EXPECT_FALSE(Menu(u"Plugin.BadMenu"));
}

TEST_F(CommandsTest, TargetStatusDecidesEnabledAndVisibleWhenTheMenuOpens) {
  struct Case {
    std::int32_t status;
    bool enabled;
    bool visible;
  };
  // Each bit acts on its own: kcsVisible alone gives disabled but visible, and kcsEnabled alone
  // gives enabled but hidden. Each pass adds a fresh command under the same ID, and the later one
  // wins.
  for (const Case& c : {Case{kcsVisible, false, true}, Case{0, false, false}, Case{kcsEnabled, true, false},
                        Case{kcsEnabled | kcsVisible, true, true}}) {
    auto target = kapi::Make<RecordingTarget>();
    const auto command = Add(u"Plugin.Status", target.Get());
    kapi::Check(Menu(u"Kestrum.Main")->AddCommand(kapi::BStr(u"Plugin.Status").Get(), -1));
    target->status = c.status;
    Open(m_.Main);
    VARIANT_BOOL enabled = VARIANT_FALSE, visible = VARIANT_FALSE;
    kapi::Check(command->get_Enabled(&enabled));
    kapi::Check(command->get_Visible(&visible));
    EXPECT_EQ(FromVariantBool(enabled), c.enabled) << c.status;
    EXPECT_EQ(FromVariantBool(visible), c.visible) << c.status;
  }
}

TEST_F(CommandsTest, TriggeringACommandRunsItsTargetWithTheCurrentContext) {
  auto target = kapi::Make<RecordingTarget>();
  const auto command = Add(u"Plugin.Run", target.Get());
  ActionOf(command)->trigger();
  // Until something else is made current, a run gets the general context.
  ASSERT_EQ(target->executed, std::vector<QString>{"Plugin.Run"});
  EXPECT_EQ(target->contexts.at(0).Get(), static_cast<IKAPICommandContext*>(set_.GeneralContext.Get()));

  // A plugin may make another context current; the next execution gets that one.
  kapi::Check(services_->put_CurrentContext(set_.ContactContext.Get()));
  kapi::Check(services_->ExecuteCommand(kapi::BStr(u"Plugin.Run").Get()));
  ASSERT_EQ(target->executed.size(), 2u);
  EXPECT_EQ(target->contexts.at(1).Get(), static_cast<IKAPICommandContext*>(set_.ContactContext.Get()));

  // Disabled by its target at the update before running: nothing runs.
  target->status = kcsVisible;
  ActionOf(command)->Execute();
  EXPECT_EQ(target->executed.size(), 2u);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(CommandsTest, FailingTargetIsReportedAndTheProgramGoesOn) {
  auto target = kapi::Make<RecordingTarget>();
  target->failExecute = true;
  const auto command = Add(u"Plugin.Broken", target.Get());
  ActionOf(command)->trigger();
  // The target's failure text reaches ReportError, and the trigger returns normally.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("the target broke"))) << errors_[0].toStdString();
}

TEST_F(CommandsTest, BuiltInCommandsRunTheirOwnHandlerAndIgnoreExecuteCommand) {
  int exits = 0;
  QObject::connect(m_.Exit, &TKestrumAction::executeRequested, [&] { ++exits; });
  // ExecuteCommand returns success for a built-in ID and for an unknown ID, yet runs neither.
  kapi::Check(services_->ExecuteCommand(kapi::BStr(u"Kestrum.Exit").Get()));
  kapi::Check(services_->ExecuteCommand(kapi::BStr(u"No.Such.Command").Get()));
  EXPECT_EQ(exits, 0);
  // Triggering the action emits executeRequested, which the program's own handler uses.
  m_.Exit->trigger();
  EXPECT_EQ(exits, 1);

  // The own update handler decides, as "Add New Contact" does with the connection state.
  QObject::connect(m_.AddContact, &TKestrumAction::updateRequested, [&] { m_.AddContact->setEnabled(false); });
  Open(m_.FindAdd);
  EXPECT_FALSE(m_.AddContact->isEnabled());
}

TEST_F(CommandsTest, EnabledAndVisibleSetByAPluginShowInEveryMenu) {
  const auto about = Item(u"Kestrum.About");
  kapi::Check(Menu(u"Kestrum.Main")->AddCommand(kapi::BStr(u"Kestrum.About").Get(), -1));
  // put_Enabled acts on the action at once, without waiting for a menu to open.
  kapi::Check(about->put_Enabled(VARIANT_FALSE));
  EXPECT_FALSE(m_.About->isEnabled());
  kapi::Check(about->put_Visible(VARIANT_FALSE));
  // Hiding keeps the action in both menus, so it only stops being shown.
  for (QMenu* menu : {m_.Main, m_.Help}) EXPECT_TRUE(menu->actions().contains(m_.About));
  EXPECT_FALSE(m_.About->isVisible());
}

TEST_F(CommandsTest, MenuBarShownOnlyOnceItHasEntries) {
  // The menu bar stays hidden while it has no entries and shows once the first submenu is added.
  EXPECT_TRUE(m_.MenuBar->isHidden());
  kapi::Check(
      Menu(u"Kestrum.MenuBar")
          ->AddNewMenu(kapi::BStr(u"Plugin.Bar").Get(), kapi::BStr(u"Plugin").Get(), nullptr, 0, VARIANT_FALSE, -1));
  EXPECT_FALSE(m_.MenuBar->isHidden());
  EXPECT_EQ(Captions(m_.MenuBar), QStringList{"Plugin"});
}

TEST_F(CommandsTest, CommandOutlivingItsActionFailsInsteadOfCrashing) {
  const auto command = Add(u"Plugin.Gone");
  // Deleting the action leaves the command object held by the test.
  delete ActionOf(command);
  // After that, lookup gives null and calls on the held command fail rather than reaching the
  // deleted action.
  EXPECT_FALSE(Item(u"Plugin.Gone"));
  kapi::BStr text;
  EXPECT_TRUE(FAILED(command->get_Text(text.Out())));
  EXPECT_TRUE(FAILED(command->put_Visible(VARIANT_FALSE)));
}

TEST_F(CommandsTest, ContactContextReadsNilUntilTheProgramFillsIt) {
  kapi::ComPtr<IJabberRosterItem> contact;
  kapi::Check(set_.ContactContext->get_Contact(contact.Out()));
  // The contact context has no contact until the program fills it, and the current context starts
  // as the general one.
  EXPECT_FALSE(contact);
  kapi::ComPtr<IKAPICommandContext> current;
  kapi::Check(services_->get_CurrentContext(current.Out()));
  EXPECT_TRUE(kapi::QueryAs<IKAPIGeneralContext>(current.Get()));
}

TEST_F(CommandsTest, BrandingHidesCommandsByID) {
  // Listed IDs are hidden and unknown IDs are skipped, while commands not listed stay visible.
  home_.WriteFile(QStringLiteral("program/Branding/branding.xml"),
                  "<branding><appName>Kestrum</appName><hideMenus><item id=\"Kestrum.About\"/>"
                  "<item id=\"No.Such.Command\"/></hideMenus></branding>");
  services_->SetProgramFolder(home_.Path(QStringLiteral("program")));
  services_->LoadBranding();
  HideBrandedCommands(*services_);
  EXPECT_FALSE(m_.About->isVisible());
  EXPECT_TRUE(m_.Exit->isVisible());
}

}  // namespace
