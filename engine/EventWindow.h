// The connection's event window: a QObject in the owner thread. The reader thread posts its
// events here and touches nothing else; the handlers run on the owner thread.
#pragma once

#include <QEvent>
#include <QObject>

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

  struct Handlers {
    std::function<void()> connected;
    std::function<void()> disconnected;
    std::function<void(const std::u16string&)> data;
    std::function<void(JCStatus)> error;
  };

  explicit StanzerEventWindow(Handlers handlers) : handlers_(std::move(handlers)) {}

  // Safe from any thread.
  void PostConnected();
  void PostDisconnected();
  void PostData(std::u16string text);
  void PostError(JCStatus status);

 protected:
  void customEvent(QEvent* event) override;

 private:
  Handlers handlers_;
};

}  // namespace stanzer
