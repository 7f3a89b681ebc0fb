// The contact menu's "Icon Set" submenu: "Default Icon Set", a separator and one entry per
// installed set with the set's online picture; the set the contact uses now is ticked. Choosing
// an entry moves the contact's pattern to that set (or to none for the default).
#pragma once

#include <QString>

#include <functional>

class QMenu;

namespace kestrum {

class TIconSet;
class TIconSetManager;

// The pattern that stands for a contact: its bare JID with "@" and "%" taken literally, and for
// a service (no user part) every JID that contains the service's name.
QString IconSetPatternFor(const QString& bareJid);

// Gives the contact the set (nil: the default set), removing its pattern from every other set.
void AssignIconSet(TIconSetManager& icons, const QString& bareJid, TIconSet* set);

// The contact's rows need repainting: every row when the pattern was for a service.
using IconSetChanged = std::function<void(const QString& bareJid, bool everyRow)>;

// Fills menu (emptied first) for the contact with bare JID bareJid.
void FillIconSetMenu(QMenu& menu, TIconSetManager& icons, const QString& bareJid, IconSetChanged changed);

}  // namespace kestrum
