/*
 * Sends a "composing" notice once when typing starts, and a "stopped" notice when the entry
 * empties or kTypingPause passes without edits. Nothing is sent until a request ID is known.
 */
#include "messaging/ComposingNotices.h"

#include "core/TimerFactory.h"

namespace kestrum {

ComposingNotices::ComposingNotices(TimerFactory& timers, std::function<void(const QString&, bool)> send)
    : send_(std::move(send)), timer_(timers.CreateTimer()) {
  timer_->SetSingleShot(true);
  timer_->onTimeout = [this] {
    if (sent_) Cancel();
  };
}

ComposingNotices::~ComposingNotices() = default;

void ComposingNotices::EntryEdited(bool entryEmpty) {
  // No request ID means the peer never asked for notices, so edits are ignored.
  if (requestId_.isEmpty()) return;
  if (entryEmpty) {
    if (sent_) Cancel();
    timer_->Stop();
    return;
  }
  // Every edit restarts the pause, so the stopped notice goes out only after kTypingPause without
  // edits.
  timer_->Start(kTypingPause);
  if (!sent_) {
    sent_ = true;
    send_(requestId_, true);
  }
}

void ComposingNotices::MessageSent() {
  timer_->Stop();
  // sent_ is cleared without sending a notice, so the next edit starts a new composing notice.
  sent_ = false;
}

void ComposingNotices::Cancel() {
  sent_ = false;
  timer_->Stop();
  send_(requestId_, false);
}

}  // namespace kestrum
