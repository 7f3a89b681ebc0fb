#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Deadline.h"

namespace stanzer::net {

struct ResolvedAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = 0;
};

// Checks that host can name a machine at all (no spaces or control characters, not too long),
// so that it can go into a proxy request or TLS check unchanged. Throws HostNotFound.
void CheckHostName(const std::string& host);

// Resolves host:port (family AF_UNSPEC or AF_INET) with getaddrinfo. The look-up runs on a
// helper thread so that stopFd becoming readable ends the wait at once (Cancelled).
// Throws HostNotFound when the name does not resolve, TimedOut when deadline passes first.
std::vector<ResolvedAddress> Resolve(const std::string& host, std::uint16_t port, int family, int stopFd,
                                     const Deadline& deadline = {});

// The numeric text of an address ("127.0.0.1", "::1").
std::string AddressText(const sockaddr* address);

}  // namespace stanzer::net
