// The time since the last keyboard or mouse input to the program's own windows: the idle source
// where the display tells none (no X11). It knows no screen saver.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "status/IdleSource.h"

namespace kestrum {

class InputIdleSource final : public QObject, public IdleSource {
 public:
  InputIdleSource();
  ~InputIdleSource() override;

  std::optional<std::chrono::milliseconds> IdleTime() override;
  bool ScreenSaverRunning() override { return false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QElapsedTimer sinceInput_;
};

}  // namespace kestrum
