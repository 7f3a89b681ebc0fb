// Presence announcements in the program's pop-up notice window.
#pragma once

#include "roster/RosterPorts.h"

namespace kestrum {

class TIconSetManager;
class TNotifyWindow;

// Stores only references to the notice window and the icon sets, taken at construction, so both
// must outlive this sink; neither is copied or owned here.
class NotifyWindowPresenceNotices final : public PresenceNoticeSink {
 public:
  NotifyWindowPresenceNotices(TNotifyWindow& window, const TIconSetManager& icons) : window_(window), icons_(icons) {}

  NotifyEntry Add(const QString& text, const QColor& colour, const QString& iconId, const QString& jid,
                  TNotifyItem::ClickAction clickAction) override;
  void Update(const NotifyEntry& entry) override;
  void PopUp() override;

 private:
  TNotifyWindow& window_;
  const TIconSetManager& icons_;
};

}  // namespace kestrum
