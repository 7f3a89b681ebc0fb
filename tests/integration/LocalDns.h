// A DNS server on loopback (dnsmasq, unprivileged, on a free port) that serves the SRV records it
// is given and nothing else, so that look-ups in tests never leave the machine.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

namespace conntest {

struct SrvEntry {
  std::string name;  // "_xmpp-client._tcp.localhost"
  std::string target;
  std::uint16_t port = 0;
  std::uint16_t priority = 0;
  std::uint16_t weight = 0;
};

class LocalDns {
 public:
  // Names under zone that have no record are answered "no such name" at once.
  LocalDns(const std::vector<SrvEntry>& records, const std::string& zone);
  ~LocalDns();
  LocalDns(const LocalDns&) = delete;
  LocalDns& operator=(const LocalDns&) = delete;

  // Empty when the server did not come up; Log() says why.
  std::string Address() const { return address_; }
  std::string Log() const { return log_; }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  std::string address_;
  std::string log_;
};

// A loopback port that takes connections and never accepts them: WasContacted tells whether
// anybody tried.
class ListeningTrap {
 public:
  ListeningTrap();
  ~ListeningTrap();
  ListeningTrap(const ListeningTrap&) = delete;
  ListeningTrap& operator=(const ListeningTrap&) = delete;
  std::uint16_t Port() const { return port_; }
  bool WasContacted();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A loopback port nobody listens on: connecting is refused.
std::uint16_t ClosedPort();

}  // namespace conntest
