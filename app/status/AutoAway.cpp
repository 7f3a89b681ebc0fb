#include "status/AutoAway.h"

#include "status/StatusCodes.h"

namespace kestrum {

// Only the first automatic step remembers: a later one would remember the automatic status
// itself, and the way back would lead to it instead of to what the user chose.
void AutoAway::Remember(int currentCode) {
  if (!Active()) remembered_ = currentCode;
}

// One way back from every step: input also ends the screen saver, and the status goes back once.
AutoAway::Change AutoAway::Back() {
  away_ = extendedAway_ = screenSaver_ = false;
  return {remembered_, false};
}

std::optional<AutoAway::Change> AutoAway::AwayIdle(int currentCode, const Options& options) {
  if (!options.away || away_ || currentCode == status::kExtendedAway) return std::nullopt;
  Remember(currentCode);
  away_ = true;
  return Change{status::kAway, true};
}

std::optional<AutoAway::Change> AutoAway::ExtendedAwayIdle(int currentCode, const Options& options) {
  if (!options.extendedAway || extendedAway_) return std::nullopt;
  Remember(currentCode);
  extendedAway_ = true;
  return Change{status::kExtendedAway, true};
}

std::optional<AutoAway::Change> AutoAway::Activity() {
  if (!away_ && !extendedAway_) return std::nullopt;
  return Back();
}

std::optional<AutoAway::Change> AutoAway::ScreenSaverStarted(int currentCode, const Options& options) {
  if (!options.screenSaver || away_ || screenSaver_) return std::nullopt;
  Remember(currentCode);
  screenSaver_ = true;
  return Change{status::kExtendedAway, true};
}

std::optional<AutoAway::Change> AutoAway::ScreenSaverEnded() {
  if (!screenSaver_) return std::nullopt;
  return Back();
}

void AutoAway::Reset() { away_ = extendedAway_ = screenSaver_ = false; }

}  // namespace kestrum
