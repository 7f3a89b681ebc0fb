/*
 * Keeps the notice window's state apart from its widgets. entries_ holds every notice, oldest
 * first; active_ holds the clickable ones; allEntries_ picks which of the two is the shown list.
 * firstVisible_ scrolls a window of at most kMaxVisibleRows rows over that list and is clamped
 * back into range after changes. Relayout derives the size from the visible rows and hands it to
 * the view. The close timer is started only while the window is up, unpinned, has a nonzero delay
 * and the pointer is outside.
 */
#include "notify/NotifyController.h"

#include <algorithm>

namespace kestrum {

NotifyController::NotifyController(NotifyView& view, TimerFactory& timers)
    : view_(view), closeTimer_(timers.CreateTimer()) {
  // One shot: once it has hidden the window there is nothing left for it to do.
  closeTimer_->SetSingleShot(true);
  closeTimer_->onTimeout = [this] { HideWindow(); };
}

NotifyEntry NotifyController::AddEntry(const QString& text, const QColor& colour, TNotifyItem::ClickAction clickAction,
                                       const QIcon& icon) {
  auto entry = std::make_shared<TNotifyItem>();
  entry->text = text;
  entry->colour = colour;
  entry->icon = icon;
  entry->clickAction = std::move(clickAction);
  entry->inWindow_ = true;
  entries_.push_back(entry);
  // Only clickable entries join active_, in arrival order, so a plain notice appears only when all
  // entries are shown.
  if (entry->HasClickAction()) active_.push_back(entry);
  // The 101st entry makes entries_ 101 long, so the front one is erased and then retired, which
  // also takes it out of active_ and reclamps the scroll.
  if (static_cast<int>(entries_.size()) > kMaxEntries) {
    // The oldest leaves both lists; whoever still holds it keeps a valid entry.
    const NotifyEntry oldest = entries_.front();
    entries_.erase(entries_.begin());
    Retire(oldest);
  }
  // Popup with the current flags moves firstVisible_ to the last rows, so the new entry is in
  // view; since shown_ is true it shows with no animation.
  if (shown_) Popup(pinned_, allEntries_);
  return entry;
}

void NotifyController::UpdateEntry(const NotifyEntry& entry) {
  // A null or already retired entry is ignored, so late updates from its holders change nothing on
  // screen.
  if (!entry || !entry->inWindow_) return;
  if (entry->HasClickAction()) {
    // The find keeps active_ free of duplicates when the same entry is updated twice.
    if (std::find(active_.begin(), active_.end(), entry) == active_.end()) active_.push_back(entry);
  } else {
    entry->hot_ = false;  // rows without a click action never light up
    RemoveFromActive(entry);
  }
  // Dropping an entry from active_ can shorten the shown list, so the scroll position is reclamped
  // before the emptiness check.
  KeepFirstVisibleInRange();
  // With only clickable entries shown, losing the last click action empties the list and the
  // window hides.
  if (ShownList().empty()) {
    HideWindow();
    return;
  }
  Relayout();
  view_.Repaint();
}

NotifyEntry NotifyController::FindEntry(IKAPIEvent* event) const {
  if (!event) return {};
  // Searches from the newest end, so the newest entry holding the event wins.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if ((*it)->HoldsEvent(event)) return *it;
  return {};
}

void NotifyController::Clear() {
  HideWindow();
  // clear() after the move gives a defined empty vector, since a moved-from vector is only
  // guaranteed to be valid.
  const std::vector<NotifyEntry> dropped = std::move(entries_);
  entries_.clear();
  active_.clear();
  // Holders keep their entries, but InWindow now reports false, so UpdateEntry ignores them.
  for (const auto& entry : dropped) entry->inWindow_ = false;
  firstVisible_ = 0;
}

void NotifyController::Popup(bool pinned, bool allEntries) {
  allEntries_ = allEntries;
  const int count = static_cast<int>(ShownList().size());
  if (count == 0) return;
  // Scrolls to the newest rows: with 7 shown entries firstVisible_ becomes 3 (rows 3 to 6); with 2
  // it stays 0.
  firstVisible_ = std::max(0, count - kMaxVisibleRows);
  pinned_ = pinned;
  Relayout();
  // Only a window that was not already up animates in; shown_ is set after this call, so it still
  // holds the previous state.
  view_.ShowWindow(shown_ ? PopupAnimation::None : animation_);
  view_.Repaint();
  shown_ = true;
  // A running timer keeps counting; a pinned window does not stop it.
  if (!pinned_) CloseTimerOn();
}

void NotifyController::HideWindow() {
  // A pinned window's timer is left alone here.
  if (!pinned_) CloseTimerOff();
  view_.HideWindow(shown_ ? animation_ : PopupAnimation::None);
  shown_ = false;
}

void NotifyController::Relayout() {
  KeepFirstVisibleInRange();
  const std::vector<NotifyEntry> visible = VisibleEntries();
  int width = kMinWidth;
  // Width is the widest visible text plus kTextMargin, at least kMinWidth: a text 220 wide gives
  // 280, one 150 wide leaves 250. The newest row is measured bold, as the row widget draws it.
  for (const auto& entry : visible)
    width = std::max(width, view_.TextWidth(entry->text, IsNewest(entry)) + kTextMargin);
  // Four rows give 4*20 + 20 + 10 = 110; an empty list gives 30, the starting size.
  size_ = QSize(width, static_cast<int>(visible.size()) * kRowHeight + kTitleHeight + 10);
  view_.Place(size_);
}

void NotifyController::SetCloseDelay(std::chrono::milliseconds delay) {
  // Negative delays are taken as zero.
  closeDelay_ = std::max(delay, std::chrono::milliseconds{0});
  // A running timer takes the new delay from now; zero switches it off.
  if (closeTimer_->IsActive()) {
    closeTimer_->Stop();
    CloseTimerOn();
  }
}

NotifyEntry NotifyController::AddPopupEntry(const QString& text) {
  NotifyEntry entry = AddEntry(text, kNoticeProgress);
  Popup(false, true);
  return entry;
}

void NotifyController::ShowFromTray() {
  // The window this brings up shows the clickable notices, so any of them counts, not just the
  // rows the window last showed.
  if (!shown_ && !active_.empty()) Popup(false, false);
}

int NotifyController::ActionableInView() const {
  const auto visible = VisibleEntries();
  return static_cast<int>(
      std::count_if(visible.begin(), visible.end(), [](const NotifyEntry& e) { return e->HasClickAction(); }));
}

std::vector<NotifyEntry> NotifyController::VisibleEntries() const {
  const auto& shown = ShownList();
  // Both ends are clamped, so the slice stays inside the list even if firstVisible_ is stale. For
  // example, 6 entries with firstVisible_ 3 give rows 3 to 5.
  const int first = std::clamp(firstVisible_, 0, static_cast<int>(shown.size()));
  const int last = std::min(first + kMaxVisibleRows, static_cast<int>(shown.size()));
  return {shown.begin() + first, shown.begin() + last};
}

bool NotifyController::IsNewest(const NotifyEntry& entry) const {
  const auto& shown = ShownList();
  // When only clickable entries are shown, the newest is the newest clickable one.
  return !shown.empty() && shown.back() == entry;
}

QRect NotifyController::RowRect(int visibleIndex) const {
  // Row 0 spans y 25 to 45 and row 1 spans 45 to 65. A QRect built from two points includes its
  // bottom edge, so neighbouring rows share a line.
  const int top = kFirstRowTop + kRowHeight * visibleIndex;
  // With a scroll column the row stops kScrollColumnWidth short of the right edge.
  const int right = HasScrollColumn() ? size_.width() - kScrollColumnWidth : size_.width();
  return QRect(QPoint(0, top), QPoint(right, top + kRowHeight));
}

QRect NotifyController::UpArrowArea() const {
  const int w = size_.width();
  // A square at the top of the scroll column, y 25 to 41 inclusive.
  return QRect(QPoint(w - 19, 25), QPoint(w - 3, 41));
}

QRect NotifyController::DownArrowArea() const {
  const int w = size_.width();
  const int h = size_.height();
  // Anchored to the bottom: in a 110-high window it runs from y 85 to 101.
  return QRect(QPoint(w - 19, h - 25), QPoint(w - 3, h - 9));
}

void NotifyController::PointerEntered() {
  pointerInside_ = true;
  if (!pinned_) CloseTimerOff();
}

void NotifyController::PointerLeft() {
  pointerInside_ = false;
  bool changed = false;
  for (const auto& entry : VisibleEntries()) {
    // changed is computed before the reset, from the old hot state.
    changed = changed || entry->hot_;
    entry->hot_ = false;
  }
  if (changed) view_.Repaint();
  // Only a window that is up counts down; leaving a window that a click just hid does not.
  if (!pinned_ && shown_) CloseTimerOn();
}

void NotifyController::PointerMoved(const QPoint& point) {
  bool changed = false;
  const auto visible = VisibleEntries();
  for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
    const auto& entry = visible[i];
    if (!entry->HasClickAction()) continue;
    // Shrinking by one pixel at top and bottom keeps a point on a shared line (y 45) from lighting
    // either row.
    const bool hot = RowRect(i).adjusted(0, 1, 0, -1).contains(point);
    changed = changed || hot != entry->hot_;
    entry->hot_ = hot;
  }
  if (changed) view_.Repaint();
}

void NotifyController::Pressed(const QPoint& point) {
  const auto visible = VisibleEntries();
  for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
    const NotifyEntry entry = visible[i];
    // The unshrunk rect is used here, so on a shared edge the upper row takes the click.
    if (!entry->HasClickAction() || !RowRect(i).contains(point)) continue;
    // The hide comes before the action, so anything the action does to the window happens after
    // it.
    HideWindow();
    // A copy: the action may take its own click action away (or clear the window) while it runs.
    const TNotifyItem::ClickAction action = entry->clickAction;
    action(entry);
    return;
  }
  if (HasScrollColumn() && UpArrowArea().contains(point)) {
    ScrollUp();
    return;
  }
  if (HasScrollColumn() && DownArrowArea().contains(point)) {
    ScrollDown();
    return;
  }
  HideWindow();
}

void NotifyController::Wheel(int delta) {
  // A zero delta scrolls nothing.
  if (delta > 0) ScrollUp();
  if (delta < 0) ScrollDown();
}

void NotifyController::ScrollUp() {
  firstVisible_ = std::max(0, firstVisible_ - 1);
  view_.Repaint();
}

void NotifyController::ScrollDown() {
  // last is negative when four or fewer rows are shown, and the max keeps firstVisible_ at 0. With
  // 6 entries it stops at 2.
  const int last = static_cast<int>(ShownList().size()) - kMaxVisibleRows;
  firstVisible_ = std::max(0, std::min(firstVisible_ + 1, last));
  view_.Repaint();
}

void NotifyController::Retire(const NotifyEntry& entry) {
  // Callers have already taken the entry out of entries_; this clears its flags and its active_
  // membership.
  entry->inWindow_ = false;
  entry->hot_ = false;
  RemoveFromActive(entry);
  KeepFirstVisibleInRange();
}

void NotifyController::RemoveFromActive(const NotifyEntry& entry) {
  // Erase-remove drops every copy of the pointer.
  active_.erase(std::remove(active_.begin(), active_.end(), entry), active_.end());
}

void NotifyController::KeepFirstVisibleInRange() {
  // With 6 shown entries firstVisible_ may range over 0..2; with 3 it is forced to 0.
  const int last = std::max(0, static_cast<int>(ShownList().size()) - kMaxVisibleRows);
  firstVisible_ = std::clamp(firstVisible_, 0, last);
}

void NotifyController::CloseTimerOn() {
  // A window the pointer rests on stays up, also when a new notice arrives meanwhile.
  if (pointerInside_) return;
  // An active timer is not restarted, so a new notice does not push the close back; a zero delay
  // never starts it.
  if (closeDelay_.count() > 0 && !closeTimer_->IsActive()) closeTimer_->Start(closeDelay_);
}

void NotifyController::CloseTimerOff() { closeTimer_->Stop(); }

}  // namespace kestrum
