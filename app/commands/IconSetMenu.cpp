/*
 * Builds the contact menu's icon-set submenu and moves a contact's pattern between sets. A contact
 * is represented by the pattern from IconSetPatternFor. Assigning first removes that pattern from
 * the manager, then appends it to the chosen set. The menu ticks the set that holds the pattern,
 * or the set a broader pattern matches; when neither applies it ticks the default entry.
 */
#include "commands/IconSetMenu.h"

#include <QActionGroup>
#include <QMenu>

#include "core/Localization.h"
#include "looks/IconSetManager.h"

namespace kestrum {

namespace {

// A JID without "@" has no user part and counts as a service.
bool IsService(const QString& bareJid) { return !bareJid.contains(QLatin1Char('@')); }

// The set whose own list names the contact's pattern; else the set that a broader pattern gives
// the contact; nil for the default.
TIconSet* CurrentSet(const TIconSetManager& icons, const QString& bareJid) {
  // An exact listing comes first: a set that names this very pattern wins even when another set's
  // broader pattern would also match.
  const QString pattern = IconSetPatternFor(bareJid);
  for (int i = 0; i < icons.SetCount(); ++i) {
    TIconSet* set = icons.SetAt(i);
    if (set->patterns.contains(pattern, Qt::CaseInsensitive)) return set;
  }
  TIconSet* matched = icons.SetForJID(bareJid);
  // A broader match counts only from a non-default set that has patterns; otherwise the default
  // entry is ticked.
  return matched && !matched->patterns.isEmpty() && matched != icons.DefaultSet() ? matched : nullptr;
}

}  // namespace

QString IconSetPatternFor(const QString& bareJid) {
  QString pattern = bareJid;
  // Example: "a%b@host" becomes "a[%]b[@]host", and the service "host" becomes "*host".
  pattern.replace(QLatin1Char('@'), QStringLiteral("[@]")).replace(QLatin1Char('%'), QStringLiteral("[%]"));
  if (IsService(bareJid)) pattern.prepend(QLatin1Char('*'));
  return pattern;
}

void AssignIconSet(TIconSetManager& icons, const QString& bareJid, TIconSet* set) {
  const QString pattern = IconSetPatternFor(bareJid);
  // Removing first leaves the pattern in at most the chosen set; with set nil the contact belongs
  // to no set's own list.
  icons.RemovePattern(pattern);
  if (set) set->patterns.append(pattern);
}

void FillIconSetMenu(QMenu& menu, TIconSetManager& icons, const QString& bareJid, IconSetChanged changed) {
  menu.clear();
  auto* group = new QActionGroup(&menu);
  group->setExclusive(true);
  TIconSet* current = CurrentSet(icons, bareJid);
  // Each handler copies bareJid, set and changed but refers to icons, so the manager must outlive
  // the menu's actions.
  auto add = [&](QAction* action, TIconSet* set) {
    action->setCheckable(true);
    action->setChecked(set == current);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, &menu, [&icons, bareJid, set, changed] {
      AssignIconSet(icons, bareJid, set);
      // A service's pattern can match many contacts, so the callback is told to repaint every row.
      if (changed) changed(bareJid, IsService(bareJid));
    });
  };
  QAction* standard =
      menu.addAction(LocalizedText(QStringLiteral("SDefaultIconSet"), QStringLiteral("Default Icon Set")));
  standard->setObjectName(QStringLiteral("actDefaultIconSet"));
  add(standard, nullptr);
  menu.addSeparator();
  for (int i = 0; i < icons.SetCount(); ++i) {
    TIconSet* set = icons.SetAt(i);
    // Entries for sets without their own online picture get the blank icon.
    const TIconDef* online = set->FindOwnIcon(QStringLiteral("Kestrum.Icon.Online"));
    QAction* entry = menu.addAction(online ? icons.IconOf(online) : TIconSetManager::BlankIcon(),
                                    QString(set->name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    add(entry, set);
  }
}

}  // namespace kestrum
