/*
 * Walks the menu entries in order and adds each to the QMenu: a plain or titled separator, a
 * submenu filled by its own callback or by recursing into its children, or an action whose trigger
 * calls the entry's run function. Icons come from the icon set manager, by icon ID drawn for the
 * entry's contact, else by image index.
 */
#include "roster/ContactMenuBuilder.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "looks/IconSetManager.h"

namespace kestrum {

namespace {

// A separator that carries its title; QMenu's own sections show no text in most styles.
QWidgetAction* TitledSeparator(QMenu& menu, const QString& title) {
  // Every widget is parented to the menu, so the menu deletes them with itself.
  auto* action = new QWidgetAction(&menu);
  auto* box = new QWidget(&menu);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(6, 3, 6, 1);
  layout->setSpacing(1);
  auto* label = new QLabel(title, box);
  label->setTextFormat(Qt::PlainText);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setAccessibleName(title);
  auto* line = new QFrame(box);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(label);
  layout->addWidget(line);
  action->setDefaultWidget(box);
  // Disabled, so the caption row cannot be triggered like an action.
  action->setEnabled(false);
  action->setText(title);
  return action;
}

// An icon ID wins over an image index; with neither (negative index), the entry has no image.
QIcon IconOf(const MenuEntry& entry, const TIconSetManager& icons) {
  if (!entry.iconId.isEmpty()) return icons.Icon(entry.iconId, entry.jid);
  if (entry.imageIndex >= 0) return icons.IconAt(entry.imageIndex);
  return {};
}

}  // namespace

void FillMenu(QMenu& menu, const MenuEntries& entries, const TIconSetManager& icons) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Separator:
        menu.addSeparator();
        break;
      case MenuEntry::Kind::TitledSeparator:
        menu.addAction(TitledSeparator(menu, entry.text));
        break;
      case MenuEntry::Kind::Submenu: {
        QMenu* sub = menu.addMenu(IconOf(entry, icons), entry.text);
        sub->setAccessibleName(entry.text);
        sub->menuAction()->setEnabled(entry.enabled);
        // A fill callback takes precedence: children are ignored when one is set.
        if (entry.fill)
          entry.fill(*sub);
        else
          FillMenu(*sub, entry.children, icons);
        break;
      }
      case MenuEntry::Kind::Action: {
        QAction* action = menu.addAction(IconOf(entry, icons), entry.text);
        // An entry without a run function is shown disabled whatever its enabled flag says.
        action->setEnabled(entry.enabled && static_cast<bool>(entry.run));
        if (entry.isDefault) {
          QFont bold = action->font();
          bold.setBold(true);
          action->setFont(bold);
          menu.setDefaultAction(action);
        }
        // The lambda holds its own copy of run, so it outlives entries; the menu as context ends
        // the connection when the menu is destroyed.
        if (entry.run) QObject::connect(action, &QAction::triggered, &menu, [run = entry.run] { run(); });
        break;
      }
    }
  }
}

}  // namespace kestrum
