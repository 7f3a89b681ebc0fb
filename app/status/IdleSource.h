// Where the user's inactivity is read from: the time since the last input and whether the screen
// saver runs. The X11 screen-saver extension on a desktop; a fake in tests.
#pragma once

#include <chrono>
#include <optional>

namespace kestrum {

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // Time since the user's last input; none when it cannot be told.
  virtual std::optional<std::chrono::milliseconds> IdleTime() = 0;
  virtual bool ScreenSaverRunning() = 0;
};

}  // namespace kestrum
