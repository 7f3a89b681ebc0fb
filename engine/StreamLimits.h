// The bounds a connection keeps on what the server may make it hold or wait for.
#pragma once

#include <cstdint>

namespace stanzer {

struct StreamLimits {
  std::int32_t maxStanzaSize = 10 * 1024 * 1024;  // servers cap theirs at 64-256 KB
  std::int32_t maxStanzaDepth = 100;
  std::int32_t maxAttributeSize = 64 * 1024;
  std::int32_t phaseTimeoutMs = 30'000;
  std::int32_t pingIntervalMs = 60'000;
  std::int32_t pingTimeoutMs = 30'000;
  std::int32_t maxSendQueue = 16 * 1024 * 1024;
  std::int32_t sendTimeoutMs = 60'000;
};

}  // namespace stanzer
