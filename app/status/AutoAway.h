// The automatic status steps: away and extended away after inactivity, extended away while the
// screen saver runs, and the way back to the status the user had before the first step.
#pragma once

#include <optional>

namespace kestrum {

class AutoAway {
 public:
  struct Options {
    bool away = false;          // autoAway
    bool extendedAway = false;  // autoXA
    bool screenSaver = false;   // XAScreenSaver
  };
  // The status to switch to: an automatic step (idle text) or the way back (the code's
  // default text).
  struct Change {
    int code;
    bool idleText;
  };

  std::optional<Change> AwayIdle(int currentCode, const Options& options);
  std::optional<Change> ExtendedAwayIdle(int currentCode, const Options& options);
  std::optional<Change> Activity();
  std::optional<Change> ScreenSaverStarted(int currentCode, const Options& options);
  std::optional<Change> ScreenSaverEnded();
  // Forgets every step (the connection ended).
  void Reset();

  bool Active() const { return away_ || extendedAway_ || screenSaver_; }
  // The code to return to while a step is active.
  int RememberedCode() const { return remembered_; }

 private:
  void Remember(int currentCode);
  Change Back();

  bool away_ = false;
  bool extendedAway_ = false;
  bool screenSaver_ = false;
  int remembered_ = 0;
};

}  // namespace kestrum
