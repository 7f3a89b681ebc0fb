// Turns menu entries into a QMenu: titled separators as a bold caption over a line, images
// from the icon set, the default entry in bold.
#pragma once

#include "roster/RosterMenus.h"

class QMenu;

namespace kestrum {

class TIconSetManager;

void FillMenu(QMenu& menu, const MenuEntries& entries, const TIconSetManager& icons);

}  // namespace kestrum
