/*
 * Adapts the notice window to two sink interfaces. NotifyWindowNotices maps the two colours onto
 * the window's error and progress kinds, and wraps a click action so that it ignores the clicked
 * entry. NotifyWindowPopups passes an RGB colour straight through.
 */
#include "main/NotifyWindowSink.h"

#include "notify/TNotifyWindow.h"

namespace kestrum {

void NotifyWindowNotices::AddNotice(const QString& text, NoticeColour colour, const QString& iconId,
                                    std::function<void()> clickAction) {
  TNotifyItem::ClickAction onClick;
  // An empty action is passed on empty rather than wrapped.
  if (clickAction) onClick = [run = std::move(clickAction)](const NotifyEntry&) { run(); };
  window_.AddNotice(text, colour == NoticeColour::Red ? kNoticeError : kNoticeProgress, iconId, std::move(onClick));
}

// Connection progress and errors are plain notices: a window of only the clickable entries
// would leave them out.
void NotifyWindowNotices::PopUp() { window_.Notices().Popup(true, true); }

void NotifyWindowNotices::Clear() { window_.Notices().Clear(); }

void NotifyWindowNotices::Hide() { window_.Notices().HideWindow(); }

void NotifyWindowNotices::SetCloseDelay(std::chrono::milliseconds delay) { window_.Notices().SetCloseDelay(delay); }

void NotifyWindowPopups::AddNotice(const QString& text, std::uint32_t rgb, const QString& iconId) {
  window_.AddNotice(text, QColor::fromRgb(rgb), iconId);
}

// Passes false as the first argument where NotifyWindowNotices::PopUp passes true.
void NotifyWindowPopups::PopUp() { window_.Notices().Popup(false, true); }

}  // namespace kestrum
