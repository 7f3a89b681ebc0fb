/*
 * Wires the actions of TMainMenus to the program's handlers through each action's executeRequested
 * signal. The status menu reuses the same action objects, so enabling or disabling one shows in
 * both menus.
 */
#include "main/MainCommands.h"

#include <QMenu>

#include "commands/MainMenus.h"

namespace kestrum {

namespace {

// A null action or an empty handler leaves the command unconnected; the action is also the
// connection's context, so the connection ends with it.
void OnExecute(TKestrumAction* action, std::function<void()> handler) {
  if (!action || !handler) return;
  QObject::connect(action, &TKestrumAction::executeRequested, action, std::move(handler));
}

}  // namespace

void ConnectMainCommands(const TMainMenus& menus, MainCommandHandlers handlers) {
  if (handlers.chooseStatus) {
    for (TKestrumAction* status : menus.Status) {
      // Each status entry carries its code in data(), read when it executes; an entry with data 1
      // calls choose(1).
      OnExecute(status, [choose = handlers.chooseStatus, status] { choose(status->data().toInt()); });
    }
  }
  OnExecute(menus.Disconnect, std::move(handlers.disconnect));
  OnExecute(menus.ChangeProfile, std::move(handlers.changeProfile));
  OnExecute(menus.AddContact, std::move(handlers.addContact));
  OnExecute(menus.ShowXMLConsole, std::move(handlers.toggleXmlConsole));
  OnExecute(menus.NextEvent, std::move(handlers.nextEvent));
  OnExecute(menus.EventToUnlisted, std::move(handlers.eventToUnlisted));
  OnExecute(menus.EventHistory, std::move(handlers.eventHistory));
  OnExecute(menus.ViewHeadlines, std::move(handlers.viewHeadlines));
  OnExecute(menus.About, std::move(handlers.about));
  OnExecute(menus.GoToSite, std::move(handlers.goToSite));
  OnExecute(menus.Exit, std::move(handlers.exit));
}

void EnableConnectionCommands(const TMainMenus& menus, bool connect, bool disconnect) {
  // Only the first status entry, "Connect", changes; the other status entries keep their state.
  if (menus.Status[0]) menus.Status[0]->setEnabled(connect);
  if (menus.Disconnect) menus.Disconnect->setEnabled(disconnect);
}

void FillStatusMenu(QMenu& menu, const TMainMenus& menus) {
  for (TKestrumAction* status : menus.Status) menu.addAction(status);
  menu.addSeparator();
  menu.addAction(menus.Disconnect);
}

}  // namespace kestrum
