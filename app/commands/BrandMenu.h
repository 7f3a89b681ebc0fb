// The pop-up menu of the main window's logo: one entry per branding menu item, each opening
// its link with the desktop's handler; the item marked default is the menu's default entry,
// which a double click on the docked window runs.
#pragma once

#include <QUrl>

#include <functional>

#include "plugins/Branding.h"

class QMenu;
class QWidget;

namespace kestrum {

using UrlOpener = std::function<void(const QUrl&)>;

// open defaults to QDesktopServices::openUrl.
QMenu* BuildBrandMenu(const TBrandingData& branding, QWidget* parent, UrlOpener open = {});
// Runs the default entry; false when the menu has none.
bool RunDefaultBrandEntry(QMenu& menu);

}  // namespace kestrum
