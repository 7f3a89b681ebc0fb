// The connection's event window: a QObject in the owner thread. The reader thread posts its
// events here and touches nothing else; the handlers run on the owner thread.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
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

  struct Handlers {
    std::function<void(Reader, const std::u16string& streamID)> connected;
    std::function<void(Reader)> disconnected;
    std::function<void(Reader, const std::u16string&)> data;
    std::function<void(Reader, JCStatus, const std::string& reason)> error;
  };

  explicit StanzerEventWindow(Handlers handlers) : handlers_(std::move(handlers)) {}

  // Safe from any thread.
  void PostConnected(Reader reader, std::u16string streamID);
  void PostDisconnected(Reader reader);
  void PostData(Reader reader, std::u16string text);
  void PostError(Reader reader, JCStatus status, std::string reason);

 protected:
  void customEvent(QEvent* event) override;

 private:
  Handlers handlers_;
};

}  // namespace stanzer
