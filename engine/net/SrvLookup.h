// Finding the server of a domain through DNS SRV records: _xmpps-client._tcp (TLS from the
// first byte) and then _xmpp-client._tcp, each in priority and weight order, then the domain
// itself on 5222.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Deadline.h"

namespace stanzer::net {

struct SrvRecord {
  std::uint16_t priority = 0;
  std::uint16_t weight = 0;
  std::uint16_t port = 0;
  std::string target;
};

struct ServerTarget {
  std::string host;
  std::uint16_t port = 0;
  bool directTls = false;  // TLS from the first byte
  bool operator==(const ServerTarget&) const = default;
};

// Lowest priority first; within one priority a weighted random draw, as RFC 2782 says. pick(n)
// returns a number from 0 to n inclusive.
std::vector<SrvRecord> OrderSrvRecords(std::vector<SrvRecord> records,
                                       const std::function<std::uint32_t(std::uint32_t)>& pick);

// The records of one name; empty when there are none.
using SrvLookupFunction = std::function<std::vector<SrvRecord>(const std::string& name)>;

// Every target to try for domain, in turn.
std::vector<ServerTarget> ServerTargets(const std::string& domain, const SrvLookupFunction& lookup,
                                        const std::function<std::uint32_t(std::uint32_t)>& pick);

// The SRV records of name through c-ares, asking dnsServer ("ADDRESS[:PORT]", numeric) or, when
// it is empty, the servers of the system's resolver configuration. stopFd becoming readable
// ends the wait at once (Cancelled); TimedOut when deadline passes. A failed lookup is no
// records: the domain itself is tried then. A dnsServer that is no address is an Error.
std::vector<SrvRecord> LookupSrv(const std::string& name, const std::string& dnsServer, int stopFd,
                                 const Deadline& deadline);

}  // namespace stanzer::net
