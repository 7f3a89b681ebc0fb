// The contact and group menus as plain entries, built fresh each time a menu opens. Headless,
// so the entries of each row kind can be checked without a window; ContactMenuBuilder turns
// them into a QMenu.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace kestrum {

struct MenuEntry {
  enum class Kind { Action, TitledSeparator, Separator, Submenu };
  Kind kind = Kind::Action;
  QString text;
  QString iconId;          // an icon of the icon set, looked up with jid; empty for none
  int imageIndex = -1;     // or an image-list entry (event types, "Move to Group")
  QString jid;             // for the icon lookup
  bool isDefault = false;  // shown bold
  bool enabled = true;
  std::function<void()> run;
  std::vector<MenuEntry> children;
  // A submenu that fills its own QMenu when the menu is built (the icon sets tick and act on
  // their entries themselves); used in place of children.
  std::function<void(QMenu&)> fill;

  static MenuEntry Separator(const QString& title = {}) {
    MenuEntry e;
    e.kind = title.isEmpty() ? Kind::Separator : Kind::TitledSeparator;
    e.text = title;
    return e;
  }
};

using MenuEntries = std::vector<MenuEntry>;

// The entry with that text, searched through submenus too; nullptr when there is none.
const MenuEntry* FindEntry(const MenuEntries& entries, const QString& text);

}  // namespace kestrum
