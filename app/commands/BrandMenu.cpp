/*
 * Builds the logo menu from the branding items and runs its default entry. Each entry's handler
 * keeps its own copies of the opener and of the link, which is parsed once when the menu is built.
 */
#include "commands/BrandMenu.h"

#include <QDesktopServices>
#include <QMenu>

namespace kestrum {

QMenu* BuildBrandMenu(const TBrandingData& branding, QWidget* parent, UrlOpener open) {
  // An empty opener falls back to the desktop's URL handler.
  if (!open) open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("BrandMenu"));
  for (const TBrandMenuItem& item : branding.BrandMenu) {
    QAction* entry = menu->addAction(item.Caption);
    // fromUserInput also accepts loose text such as a bare host name and turns it into a URL.
    const QUrl link = QUrl::fromUserInput(item.Link);
    // The menu is the connection's context, so the handler goes away with the menu.
    QObject::connect(entry, &QAction::triggered, menu, [open, link] { open(link); });
    // When several items are marked default, the last one wins, because each call replaces the
    // default action.
    if (item.Default) {
      menu->setDefaultAction(entry);  // shown in bold
    }
  }
  return menu;
}

// Triggering the default action runs the same handler as choosing the entry.
bool RunDefaultBrandEntry(QMenu& menu) {
  QAction* entry = menu.defaultAction();
  if (!entry) return false;
  entry->trigger();
  return true;
}

}  // namespace kestrum
