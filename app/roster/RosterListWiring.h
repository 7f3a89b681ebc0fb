// What the user does in the two lists, handed to the controller: double clicks, the menus of a
// right click, inline renaming, dragging to another group, a press that moves the selection.
// Also opens the contact dialogs of the main window.
#pragma once

#include <QString>

#include <functional>

#include "roster/TfrmContactPicker.h"

class QWidget;

namespace kestrum {

class RosterListController;
class TContactListEx;
class TIconSetManager;

void ConnectContactLists(RosterListController& controller, TContactListEx& contacts, TContactListEx& system,
                         const TIconSetManager& icons);

void OpenAddContact(RosterListController& controller, const TIconSetManager& icons, QWidget* parent);

void OpenContactPicker(RosterListController& controller, const QString& instruction, bool onlyAvailable,
                       std::function<void(const TfrmContactPicker::Items&)> done, QWidget* parent);

}  // namespace kestrum
