/*
 * Reports whether any held event is the same object as the given one.
 */
#include "notify/TNotifyItem.h"

namespace kestrum {

bool TNotifyItem::HoldsEvent(IKAPIEvent* event) const {
  for (const auto& held : events)
    if (kapi::SameObject(held.Get(), event)) return true;
  return false;
}

}  // namespace kestrum
