#pragma once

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
};

struct ConnectOptions {
  std::string host;
  std::uint16_t port = 0;
  ProxySettings proxy;
  TlsSettings tls;
};

}  // namespace stanzer::net
