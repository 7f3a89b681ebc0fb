// The connection's event window: a QObject in the owner thread. The reader thread posts its
// events here and touches nothing else; the handlers run on the owner thread.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Kestrum_TLB.h"

namespace stanzer {

class StanzerEventWindow : public QObject {
 public:
  // Message numbers of the original event window, kept as event types.
  static constexpr int kConnected = QEvent::User + 8024 - 8000;
  static constexpr int kDisconnected = QEvent::User + 8025 - 8000;
  static constexpr int kData = QEvent::User + 8026 - 8000;
  static constexpr int kError = QEvent::User + 8028 - 8000;

  // Every event names the reader that posted it, so that events still queued from a reader
  // that has since been replaced can be told apart. Reader 0 is text fed in by hand.
  using Reader = std::uint64_t;
  // The text a data event carries, which later reads may still join.
  struct WaitingText;

  struct Handlers {
    std::function<void(Reader, const std::u16string& streamID)> connected;
    std::function<void(Reader)> disconnected;
    std::function<void(Reader, const std::u16string&)> data;
    std::function<void(Reader, JCStatus, const std::string& reason)> error;
  };

  explicit StanzerEventWindow(Handlers handlers) : handlers_(std::move(handlers)) {}

  // Safe from any thread. Data posted while the last event posted is data of the same reader
  // still waiting in the queue joins that event, so a busy owner thread takes many reads in
  // one event; the order of everything posted stays as it was. Text fed in by hand (reader 0)
  // is never joined.
  void PostConnected(Reader reader, std::u16string streamID);
  void PostDisconnected(Reader reader);
  void PostData(Reader reader, std::u16string text);
  void PostError(Reader reader, JCStatus status, std::string reason);

 protected:
  void customEvent(QEvent* event) override;

 private:
  // Only while holding lock_: the event is posted and lastText_ set or cleared in one step.
  void Post(QEvent* event, std::shared_ptr<WaitingText> text = {});

  Handlers handlers_;
  std::mutex lock_;
  // The text of the last event posted, while that event is data not yet handled.
  std::shared_ptr<WaitingText> lastText_;
};

}  // namespace stanzer
