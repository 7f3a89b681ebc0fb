// Where the engine connects for a profile: its explicit host and port, or, without a host, the
// servers the domain's SRV records name.
#pragma once

#include "core/Settings.h"
#include "kapi/Kapi.h"
#include "tlb/Jabber.h"

namespace kestrum {

// Sets the engine's server host, port and SSL for profile. A host left over from another
// profile never carries over.
void ApplyServerAddress(IStanzer* engine, const TProfile& profile);

}  // namespace kestrum
