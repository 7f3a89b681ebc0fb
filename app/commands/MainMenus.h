// The main window's commands and menus: the built-in commands, the five menus plugins can
// reach by ID, and the layout of the main pop-up menu. The main controller connects the
// commands' executeRequested/updateRequested to its behaviour.
#pragma once

#include <QString>

#include <array>

#include "commands/KAPIMenus.h"
#include "commands/TKestrumAction.h"

class QMenu;
class QMenuBar;

namespace kestrum {

// The status entries in the order of the user's status codes 1..6; code 0 (offline) is the
// Disconnect command.
constexpr int kStatusEntryCount = 6;

struct TMainMenus {
  QMenuBar* MenuBar = nullptr;
  QMenu* Main = nullptr;
  QMenu* Help = nullptr;
  QMenu* FindAdd = nullptr;
  QMenu* Tools = nullptr;

  // Status entries; [0] is "Connect" (available), then free for chat, away, extended away,
  // do not disturb, invisible. Each carries its status code as data().
  std::array<TKestrumAction*, kStatusEntryCount> Status{};
  TKestrumAction* Disconnect = nullptr;
  TKestrumAction* ChangeProfile = nullptr;
  TKestrumAction* AddContact = nullptr;       // "Kestrum.Contact.Add"
  TKestrumAction* NextEvent = nullptr;        // "Execute Next Event"
  TKestrumAction* EventToUnlisted = nullptr;  // "Event to Non-Listed Contact"
  TKestrumAction* EventHistory = nullptr;
  TKestrumAction* ViewHeadlines = nullptr;   // "Kestrum.ViewHeadlines"
  TKestrumAction* ShowXMLConsole = nullptr;  // checkable: ticked while the console is visible
  TKestrumAction* Security = nullptr;        // "Kestrum.Security": in no menu until preferences exist
  TKestrumAction* About = nullptr;           // "Kestrum.About"
  TKestrumAction* GoToSite = nullptr;
  TKestrumAction* Exit = nullptr;  // "Kestrum.Exit"
};

// The image indexes the built-in commands show from the icon set.
enum TBuiltInImage : int {
  biExit = 13,
  biAddContact = 15,
  biSecurity = 18,
  biAbout = 19,
  biHeadlines = 36,
};

// Creates the built-in commands in list (captions with appName for "%s"), the menus under
// parent (the main pop-up menu titled title) and registers "Kestrum.MenuBar", "Kestrum.Main",
// "Kestrum.Help", "Kestrum.FindAdd", "Kestrum.Tools" with menus in that order. bar may be nil
// when the window has none; the container then stands for an empty, unshown bar of its own.
TMainMenus BuildMainMenus(TActionList& list, TKAPIMenus& menus, QMenuBar* bar, QWidget* parent, const QString& appName,
                          const QString& title);

// "Kestrum 1.3 Beta": the main pop-up menu's title.
QString MainMenuTitle(const QString& appName);

}  // namespace kestrum
