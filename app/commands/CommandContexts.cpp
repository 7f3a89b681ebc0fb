/*
 * Returns the contact context's roster item; Guard turns any error raised inside into the returned
 * HRESULT.
 */
#include "commands/CommandContexts.h"

namespace kestrum {

HRESULT TKAPIContactContext::get_Contact(IJabberRosterItem** value) {
  return kapi::Guard([&] { kapi::Return(contact_, value); });
}

}  // namespace kestrum
