/*
 * Builds the main window's commands and menus in one pass. Each entry is a TKestrumAction owned by
 * the action list; some carry a command ID. The actions are arranged into the main pop-up and its
 * Find/Add, Tools and Help submenus. Finally the menu bar and four pop-ups are registered with the
 * menus list under fixed IDs. The returned TMainMenus gives the caller every action and menu.
 */
#include "commands/MainMenus.h"

#include <QMenu>
#include <QMenuBar>

#include "commands/TActionList.h"
#include "tlb/KAPI.h"

namespace kestrum {

namespace {

TKestrumAction* NewCommand(TActionList& list, const QString& objectName, const QString& id, const QString& caption,
                           const QString& appName) {
  // Every "%s" in the caption becomes appName; for example, "Exit %s" with appName "Foo" reads
  // "Exit Foo".
  auto* action = new TKestrumAction(id, QString(caption).replace(QLatin1String("%s"), appName), list);
  action->setObjectName(objectName);
  return action;
}

QMenu* NewSubmenu(QMenu* parent, const QString& objectName, const QString& caption) {
  auto* menu = new QMenu(caption, parent);
  menu->setObjectName(objectName);
  parent->addMenu(menu);
  return menu;
}

}  // namespace

// The title is the name, then major.minor and the release state from the KAPI header, separated by
// spaces.
QString MainMenuTitle(const QString& appName) {
  return QStringLiteral("%1 %2.%3 %4")
      .arg(appName)
      .arg(KAPI_MAJOR_VERSION)
      .arg(KAPI_MINOR_VERSION)
      .arg(QString::fromUtf16(KAPI_RELEASE_STATE));
}

TMainMenus BuildMainMenus(TActionList& list, TKAPIMenus& menus, QMenuBar* bar, QWidget* parent, const QString& appName,
                          const QString& title) {
  TMainMenus m;
  // A bar the caller passes is reused; otherwise a new one is made under parent.
  m.MenuBar = bar ? bar : new QMenuBar(parent);
  m.MenuBar->setObjectName(QStringLiteral("MainMenuBar"));

  struct StatusEntry {
    const char* objectName;
    const char* caption;
  };
  static constexpr std::array<StatusEntry, kStatusEntryCount> kStatus{{
      {"Connect", "Connect"},
      {"mnuChat", "Free For Chat"},
      {"mnuAway", "Away"},
      {"mnuXA", "Extended Away"},
      {"mnuDND", "Do Not Disturb"},
      {"mnuInvisible", "Invisible"},
  }};
  for (int i = 0; i < kStatusEntryCount; ++i) {
    // Status entries have an empty command ID, so looking one up by position in the commands
    // collection finds nothing.
    m.Status[i] =
        NewCommand(list, QLatin1String(kStatus[i].objectName), QString(), QLatin1String(kStatus[i].caption), appName);
    // Each status entry carries its position plus one as data, from 1 for Connect to 6 for
    // Invisible; Disconnect below carries 0.
    m.Status[i]->setData(i + 1);
  }
  m.Disconnect = NewCommand(list, QStringLiteral("Disconnect"), QString(), QStringLiteral("Disconnect"), appName);
  m.Disconnect->setData(0);
  m.ChangeProfile =
      NewCommand(list, QStringLiteral("ChangeProfile"), QString(), QStringLiteral("Change User/Server"), appName);
  m.AddContact = NewCommand(list, QStringLiteral("mnuAddContact"), QStringLiteral("Kestrum.Contact.Add"),
                            QStringLiteral("Add New Contact"), appName);
  m.NextEvent =
      NewCommand(list, QStringLiteral("mnuNextEvent"), QString(), QStringLiteral("Execute Next Event"), appName);
  m.EventToUnlisted = NewCommand(list, QStringLiteral("mnuEventToUnlisted"), QString(),
                                 QStringLiteral("Event to Non-Listed Contact"), appName);
  m.EventHistory =
      NewCommand(list, QStringLiteral("mnuEventHistory"), QString(), QStringLiteral("Event History"), appName);
  m.ViewHeadlines = NewCommand(list, QStringLiteral("mnuHeadlines"), QStringLiteral("Kestrum.ViewHeadlines"),
                               QStringLiteral("View Headlines"), appName);
  m.ShowXMLConsole =
      NewCommand(list, QStringLiteral("mnuXMLConsole"), QString(), QStringLiteral("Show XML Console"), appName);
  // A checkable action, so its menu entry shows a tick that toggles.
  m.ShowXMLConsole->setCheckable(true);
  m.Security = NewCommand(list, QStringLiteral("mnuSecurity"), QStringLiteral("Kestrum.Security"),
                          QStringLiteral("Security/Privacy"), appName);
  // Its window does not exist yet: a plugin that puts it into a menu gets a disabled entry.
  m.Security->setEnabled(false);
  m.About = NewCommand(list, QStringLiteral("mnuAbout"), QStringLiteral("Kestrum.About"), QStringLiteral("About %s"),
                       appName);
  m.GoToSite = NewCommand(list, QStringLiteral("mnuGoToSite"), QString(), QStringLiteral("Go to %s Site..."), appName);
  m.Exit = NewCommand(list, QStringLiteral("ExitKestrum"), QStringLiteral("Kestrum.Exit"), QStringLiteral("Exit %s"),
                      appName);
  // The quit role lets Qt place the entry where the platform expects Quit, such as the application
  // menu on macOS.
  m.Exit->setMenuRole(QAction::QuitRole);

  // Pictures of the icon set, where the program has one.
  const auto image = [&list](TKestrumAction* action, int index) {
    // Without a resolver, no picture is looked up; with one, a missing picture raises kapi::Error,
    // which is caught below.
    if (!list.ImageResolver) return;
    try {
      action->SetImageIndex(list.AddImage(list.ResolveImage(static_cast<std::uint32_t>(index), true)));
    } catch (const kapi::Error&) {
      // An icon set without that picture: the entry goes without.
    }
  };
  // These are icon-set indices, so they are resolved with internal set to true.
  image(m.Exit, biExit);
  image(m.AddContact, biAddContact);
  image(m.Security, biSecurity);
  image(m.About, biAbout);
  image(m.ViewHeadlines, biHeadlines);

  // Main pop-up menu: what the user is (status), then what the user does, then help and quit,
  // as desktop applications order them.
  m.Main = new QMenu(parent);
  m.Main->setObjectName(QStringLiteral("MainMenu"));
  m.Main->setTitle(title);
  m.Main->addSection(title);
  for (TKestrumAction* status : m.Status) m.Main->addAction(status);
  m.Main->addAction(m.Disconnect);
  m.Main->addSeparator();
  m.Main->addAction(m.ChangeProfile);
  m.Main->addSeparator();
  m.FindAdd = NewSubmenu(m.Main, QStringLiteral("mnuFindAdd"), QStringLiteral("Find/Add Contact"));
  m.FindAdd->addAction(m.AddContact);
  m.Main->addAction(m.NextEvent);
  m.Main->addAction(m.EventToUnlisted);
  m.Main->addAction(m.EventHistory);
  m.Main->addAction(m.ViewHeadlines);
  m.Main->addAction(m.ShowXMLConsole);
  m.Tools = NewSubmenu(m.Main, QStringLiteral("mnuTools"), QStringLiteral("Tools"));
  // The submenu still exists and is registered as a container below, but its entry in the main
  // menu stays hidden.
  m.Tools->menuAction()->setVisible(false);  // kept for plugins; never shown
  m.Main->addSeparator();
  m.Help = NewSubmenu(m.Main, QStringLiteral("mnuHelp"), QStringLiteral("Help"));
  m.Help->addAction(m.About);
  m.Help->addAction(m.GoToSite);
  m.Main->addSeparator();
  m.Main->addAction(m.Exit);

  // Added in this order after any containers already in the list; the bar stays hidden until
  // something is inserted into it.
  menus.Register(m.MenuBar, QStringLiteral("Kestrum.MenuBar"), list);
  menus.Register(m.Main, QStringLiteral("Kestrum.Main"), list);
  menus.Register(m.Help, QStringLiteral("Kestrum.Help"), list);
  menus.Register(m.FindAdd, QStringLiteral("Kestrum.FindAdd"), list);
  menus.Register(m.Tools, QStringLiteral("Kestrum.Tools"), list);
  return m;
}

}  // namespace kestrum
