#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ByteStream.h"

namespace stanzer::net {

// Each asks the proxy at the other end of stream to connect to the target and returns once it
// has; a refusal throws TransportError (Error) with the proxy's reason.

// SOCKS 4 carries only an IPv4 address: the caller resolves the name first (no SOCKS 4a, which
// many SOCKS 4 servers do not speak). userId goes in the request's user id field.
void Socks4Connect(ByteStream& stream, const std::array<unsigned char, 4>& ipv4, std::uint16_t port,
                   const std::string& userId);

// SOCKS 5 (RFC 1928). Names are sent to the proxy to resolve. When user or password is set,
// user name and password authentication (RFC 1929) is offered besides none.
void Socks5Connect(ByteStream& stream, const std::string& host, std::uint16_t port, const std::string& user,
                   const std::string& password);

// HTTP CONNECT tunnel, with Basic credentials when user or password is set.
void HttpConnect(ByteStream& stream, const std::string& host, std::uint16_t port, const std::string& user,
                 const std::string& password);

}  // namespace stanzer::net
