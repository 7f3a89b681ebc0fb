// What the main window's built-in commands do: each command of the menus built by the command
// folder runs one of the program's handlers; the status button offers the status entries.
#pragma once

#include <functional>

class QMenu;

namespace kestrum {

struct TMainMenus;

struct MainCommandHandlers {
  // A status entry: 1 available ("Connect") ... 6 invisible.
  std::function<void(int statusCode)> chooseStatus;
  std::function<void()> disconnect;
  std::function<void()> changeProfile;
  std::function<void()> addContact;
  // Shows a hidden console and hides a shown one.
  std::function<void()> toggleXmlConsole;
  // Opens the first waiting event (of the selected contact when one is selected).
  std::function<void()> nextEvent;
  // "Send Event to Unlisted Contact".
  std::function<void()> eventToUnlisted;
  // "Event History" of every contact; "View Headlines" (one window, brought forward).
  std::function<void()> eventHistory;
  std::function<void()> viewHeadlines;
  std::function<void()> about;
  std::function<void()> goToSite;
  std::function<void()> exit;
};

// Connects the commands of menus to handlers; a handler left unset leaves its command doing
// nothing.
void ConnectMainCommands(const TMainMenus& menus, MainCommandHandlers handlers);

// "Connect" (the first status entry) and "Disconnect" usable or not.
void EnableConnectionCommands(const TMainMenus& menus, bool connect, bool disconnect);

// The status button's menu: the same status entries as the main menu, then Disconnect.
void FillStatusMenu(QMenu& menu, const TMainMenus& menus);

}  // namespace kestrum
