/*
 * Adapts a QTimer to the Timer interface, so each timeout calls the onTimeout handler when one is
 * set. The factory returns a new, independent timer on every call.
 */
#include "core/TimerFactory.h"

#include <QTimer>

namespace kestrum {

namespace {

class QtTimer final : public Timer {
 public:
  QtTimer() {
    // The connection has no context object, so Qt removes it when timer_ is destroyed with this
    // object, and the captured this is never used afterwards.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (onTimeout) onTimeout();
    });
  }
  void Start(std::chrono::milliseconds interval) override { timer_.start(interval); }
  void Stop() override { timer_.stop(); }
  bool IsActive() const override { return timer_.isActive(); }
  void SetSingleShot(bool singleShot) override { timer_.setSingleShot(singleShot); }

 private:
  QTimer timer_;
};

}  // namespace

std::unique_ptr<Timer> QtTimerFactory::CreateTimer() { return std::make_unique<QtTimer>(); }

}  // namespace kestrum
