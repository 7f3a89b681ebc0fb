// The behaviour of the pop-up notice window, without the window: the entries, which of them are
// shown, the scroll position, the layout, the close timer and what the pointer does. The
// window paints what this holds and passes its mouse input here.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <chrono>
#include <memory>
#include <vector>

#include "core/TimerFactory.h"
#include "notify/NotifyView.h"
#include "notify/TNotifyItem.h"

namespace kestrum {

class NotifyController {
 public:
  static constexpr int kMaxEntries = 100;
  static constexpr int kMaxVisibleRows = 4;
  static constexpr int kRowHeight = 20;
  static constexpr int kTitleHeight = 20;
  static constexpr int kFirstRowTop = 25;
  static constexpr int kMinWidth = 250;
  static constexpr int kScrollColumnWidth = 20;
  static constexpr int kTextLeft = 30;
  static constexpr int kTextMargin = 60;  // text left plus room on the right

  NotifyController(NotifyView& view, TimerFactory& timers);
  NotifyController(const NotifyController&) = delete;
  NotifyController& operator=(const NotifyController&) = delete;

  // Appends a notice and returns it; the oldest is let go beyond kMaxEntries. A shown window
  // comes up again with the newest rows in view.
  NotifyEntry AddEntry(const QString& text, const QColor& colour, TNotifyItem::ClickAction clickAction = {},
                       const QIcon& icon = {});
  // After a caller changed an entry: files it among the clickable entries by its click action,
  // then lays out and repaints, or hides when nothing is left to show.
  void UpdateEntry(const NotifyEntry& entry);
  // The entry standing for this event (same object), the newest match winning; none otherwise.
  NotifyEntry FindEntry(IKAPIEvent* event) const;
  // Hides the window and lets go of every entry.
  void Clear();

  // Brings the window up with all entries or only the clickable ones; a pinned window stays up
  // until clicked or hidden. Nothing happens when that list is empty.
  void Popup(bool pinned, bool allEntries);
  void HideWindow();
  // Sizes the window to the shown rows and places it.
  void Relayout();
  // The close timer's delay; zero means the window never closes by itself.
  void SetCloseDelay(std::chrono::milliseconds delay);
  std::chrono::milliseconds CloseDelay() const { return closeDelay_; }
  void SetAnimation(PopupAnimation animation) { animation_ = animation; }
  // A component's notice: blue, plain, and brought into view at once. All entries are shown,
  // since a window of only the clickable ones would leave a plain notice out.
  NotifyEntry AddPopupEntry(const QString& text);
  // The pointer rests on the tray icon: a hidden window that has clickable notices comes up with
  // them, and closes by itself.
  void ShowFromTray();

  // Visible rows whose entries can be clicked.
  int ActionableInView() const;

  bool Shown() const { return shown_; }
  bool Pinned() const { return pinned_; }
  bool ShowsAllEntries() const { return allEntries_; }
  bool CloseTimerRunning() const { return closeTimer_->IsActive(); }

  // What the window paints.
  const std::vector<NotifyEntry>& Entries() const { return entries_; }
  const std::vector<NotifyEntry>& ShownList() const { return allEntries_ ? entries_ : active_; }
  int FirstVisibleRow() const { return firstVisible_; }
  std::vector<NotifyEntry> VisibleEntries() const;
  bool IsNewest(const NotifyEntry& entry) const;
  bool HasScrollColumn() const { return static_cast<int>(ShownList().size()) > kMaxVisibleRows; }
  QSize WindowSize() const { return size_; }
  // Row i of the visible rows, from (0, top) to (right, top + 20); hit tests count the edges.
  QRect RowRect(int visibleIndex) const;
  QRect UpArrowArea() const;
  QRect DownArrowArea() const;

  // Pointer input, in window coordinates.
  void PointerEntered();
  void PointerLeft();
  void PointerMoved(const QPoint& point);
  void Pressed(const QPoint& point);
  // Positive: the wheel turned away from the user.
  void Wheel(int delta);
  void ScrollUp();
  void ScrollDown();

 private:
  void Retire(const NotifyEntry& entry);
  void RemoveFromActive(const NotifyEntry& entry);
  void KeepFirstVisibleInRange();
  void CloseTimerOn();
  void CloseTimerOff();

  NotifyView& view_;
  std::unique_ptr<Timer> closeTimer_;
  std::chrono::milliseconds closeDelay_{0};
  PopupAnimation animation_ = PopupAnimation::None;
  std::vector<NotifyEntry> entries_;  // oldest first
  std::vector<NotifyEntry> active_;   // the clickable ones, in the order they became so
  bool allEntries_ = false;
  bool pinned_ = false;
  bool shown_ = false;
  bool pointerInside_ = false;
  int firstVisible_ = 0;
  QSize size_{kMinWidth, kTitleHeight + 10};
};

}  // namespace kestrum
