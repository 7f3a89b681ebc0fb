/*
 * Passes presence notices on to the notify window's notice list: adding an entry whose icon is
 * drawn from the contact's own icon set, updating an existing entry, and popping the window up.
 */
#include "roster/NotifyWindowPresenceNotices.h"

#include "looks/IconSetManager.h"
#include "notify/TNotifyWindow.h"

namespace kestrum {

NotifyEntry NotifyWindowPresenceNotices::Add(const QString& text, const QColor& colour, const QString& iconId,
                                             const QString& jid, TNotifyItem::ClickAction clickAction) {
  // The contact's own icon set draws its icon.
  return window_.Notices().AddEntry(text, colour, std::move(clickAction), icons_.Icon(iconId, jid));
}

void NotifyWindowPresenceNotices::Update(const NotifyEntry& entry) { window_.Notices().UpdateEntry(entry); }

void NotifyWindowPresenceNotices::PopUp() { window_.Notices().Popup(false, true); }

}  // namespace kestrum
