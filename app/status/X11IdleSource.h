// The idle time and screen-saver state of the X11 display, from the screen-saver extension.
#pragma once

#include <memory>

#include "status/IdleSource.h"

struct xcb_connection_t;

namespace kestrum {

class X11IdleSource final : public IdleSource {
 public:
  // Nil when the program does not run on X11 or the server lacks the extension.
  static std::unique_ptr<X11IdleSource> Open();

  std::optional<std::chrono::milliseconds> IdleTime() override;
  bool ScreenSaverRunning() override;

 private:
  X11IdleSource(xcb_connection_t* connection, unsigned root) : connection_(connection), root_(root) {}
  // One query answers both; the monitor asks for both in turn.
  bool Query();

  xcb_connection_t* connection_;
  unsigned root_;
  std::chrono::milliseconds idle_{0};
  bool saver_ = false;
  bool known_ = false;
};

// The desktop's idle source: X11 where there is one, else the program's own input.
std::unique_ptr<IdleSource> MakeDesktopIdleSource();

}  // namespace kestrum
