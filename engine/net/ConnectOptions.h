#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace stanzer::net {

enum class ProxyKind { None, Socks4, Socks5, HttpConnect };

struct ProxySettings {
  ProxyKind kind = ProxyKind::None;
  std::string host;
  std::uint16_t port = 0;
  // A non-empty password selects user name and password authentication (SOCKS 5) or Basic
  // credentials (HTTP CONNECT). SOCKS 4 sends the user name as its user id.
  std::string user;
  std::string password;
};

struct TlsSettings {
  bool enabled = false;
  // One more CA or certificate file (PEM) to trust besides the system's trust store.
  std::string extraCaFile;
  // The name the server's certificate must carry (the account's domain); empty: the host
  // connected to.
  std::string serverName;
};

struct ConnectOptions {
  std::string host;
  std::uint16_t port = 0;
  // host is a domain whose servers are found through its SRV records, then tried in turn;
  // port is not used then.
  bool findServer = false;
  // The DNS server asked for the SRV records, "ADDRESS[:PORT]"; empty: the system's.
  std::string dnsServer;
  ProxySettings proxy;
  TlsSettings tls;
  // Each step of connecting (connection, proxy, TLS, the server's stream header) must finish
  // within this; 0 or less: no limit.
  std::int32_t phaseTimeoutMs = 0;
  // Text the server has not taken for this long ends the connection; 0 or less: no limit.
  std::int32_t sendTimeoutMs = 0;
  // At most this much text waits to be written; a send beyond it fails.
  std::size_t maxSendQueue = 16 * 1024 * 1024;
};

}  // namespace stanzer::net
