// One notice of the pop-up window. Entries are shared: the window, the events that made them
// and their callers' timers all hold them, so an entry the window drops (pushed out by newer
// notices, or cleared) stays valid for whoever still holds it; it just is no longer shown.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "kapi/ComPtr.h"
#include "tlb/Events.h"

namespace kestrum {

class TNotifyItem;
using NotifyEntry = std::shared_ptr<TNotifyItem>;

// Notice colours (RGB).
inline const QColor kNoticeProgress{0x00, 0x00, 0xFF};  // blue: progress and new events
inline const QColor kNoticeError{0xFF, 0x00, 0x00};     // red: errors
inline const QColor kNoticeHeadline{0x80, 0x00, 0x00};  // dark red: headlines
inline const QColor kNoticeSpent{0xA0, 0xA0, 0xA4};     // grey: nothing left to open

class TNotifyItem {
 public:
  // Called with the entry when its row is clicked; none for a plain notice.
  using ClickAction = std::function<void(const NotifyEntry&)>;

  QString text;  // shown as plain text: it may come from peers
  QColor colour = kNoticeProgress;
  QIcon icon;  // may be null
  ClickAction clickAction;
  std::vector<kapi::ComPtr<IKAPIEvent>> events;  // the events this notice stands for

  bool HasClickAction() const { return static_cast<bool>(clickAction); }
  bool Hot() const { return hot_; }
  bool HoldsEvent(IKAPIEvent* event) const;
  // False once the window let go of the entry; later updates of it change nothing on screen.
  bool InWindow() const { return inWindow_; }

 private:
  friend class NotifyController;
  bool hot_ = false;
  bool inWindow_ = false;
};

}  // namespace kestrum
