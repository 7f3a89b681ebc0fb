// The typing notices a chat window sends to its peer: only after the peer asked for them (its
// request ID), a "composing" notice once typing starts, and its cancellation when the entry
// becomes empty again or the typing pauses for five seconds.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace kestrum {

class Timer;
class TimerFactory;

class ComposingNotices {
 public:
  static constexpr std::chrono::milliseconds kTypingPause{5000};

  // send: the notice to the peer, composing or its cancellation, under the request ID.
  ComposingNotices(TimerFactory& timers, std::function<void(const QString& requestId, bool composing)> send);
  ~ComposingNotices();

  const QString& RequestID() const { return requestId_; }
  // The peer's last message that asked for notices.
  void SetRequestID(const QString& id) { requestId_ = id; }
  bool ComposingSent() const { return sent_; }

  // The user changed the entry; entryEmpty tells what is left.
  void EntryEdited(bool entryEmpty);
  // Our message went: the peer's client drops the typing state by itself.
  void MessageSent();

 private:
  void Cancel();

  std::function<void(const QString&, bool)> send_;
  std::unique_ptr<Timer> timer_;
  QString requestId_;
  bool sent_ = false;
};

}  // namespace kestrum
