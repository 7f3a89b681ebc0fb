// Live heap bytes of the whole process, every allocation counted: BSTRs and Qt's containers
// come from malloc without passing operator new.
#pragma once

#include <malloc.h>

namespace kestrum::bench {

inline long long LiveHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

}  // namespace kestrum::bench
