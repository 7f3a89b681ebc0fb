/*
 * Finds a menu entry by text, depth first: each entry, then its children, before the next sibling.
 * Titled separators never match.
 */
#include "roster/RosterMenus.h"

namespace kestrum {

const MenuEntry* FindEntry(const MenuEntries& entries, const QString& text) {
  for (const MenuEntry& entry : entries) {
    if (entry.text == text && entry.kind != MenuEntry::Kind::TitledSeparator) return &entry;
    if (const MenuEntry* child = FindEntry(entry.children, text)) return child;
  }
  return nullptr;
}

}  // namespace kestrum
