// Where and how the engine connects for a profile: its explicit host and port, or, without a
// host, the servers the domain's SRV records name; and the login method it may use there.
#pragma once

#include "core/Settings.h"
#include "kapi/Kapi.h"
#include "tlb/Jabber.h"

namespace kestrum {

// Sets the engine's server host, port, SSL, login method and the plain-password permission for
// profile. Nothing left over from another profile carries over.
void ApplyServerAndLogin(IStanzer* engine, const TProfile& profile);

}  // namespace kestrum
