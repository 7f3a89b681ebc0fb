/*
 * Runs the client side of proxy handshakes over an already connected ByteStream: SOCKS 4, SOCKS 5
 * with optional user name and password, and HTTP CONNECT. Each entry point writes its request,
 * then reads exactly the reply bytes it expects. It returns with the stream positioned at the
 * first byte of the tunnelled connection. Every refusal or malformed reply goes through Fail,
 * which throws TransportError with failure Error and a readable reason.
 */
#include "ProxyHandshake.h"

#include <arpa/inet.h>
#include <openssl/evp.h>

#include <vector>

#include "TransportError.h"

namespace stanzer::net {
namespace {

[[noreturn]] void Fail(const std::string& text) { throw TransportError(TransportFailure::Error, text); }

// Big-endian, as both SOCKS versions expect: port 5222 (0x1466) appends 0x14 and then 0x66.
void AppendPort(std::string& out, std::uint16_t port) {
  out.push_back(static_cast<char>(port >> 8));
  out.push_back(static_cast<char>(port & 0xff));
}

unsigned char ReadByte(ByteStream& stream) {
  char c = 0;
  stream.ReadExact(&c, 1);
  return static_cast<unsigned char>(c);
}

// Texts for the SOCKS 4 reply codes other than 90, which is the grant.
std::string Socks4Reason(unsigned char code) {
  switch (code) {
    case 91:
      return "request rejected or failed";
    case 92:
      return "the proxy could not reach the client's identd";
    case 93:
      return "identd reported a different user id";
    default:
      return "unknown reply code " + std::to_string(code);
  }
}

// Indexed by the SOCKS 5 reply code: codes 0 to 8 have texts, and any larger code is reported by
// its number.
std::string Socks5Reason(unsigned char code) {
  static const char* const texts[] = {"succeeded",
                                      "general SOCKS server failure",
                                      "connection not allowed by ruleset",
                                      "network unreachable",
                                      "host unreachable",
                                      "connection refused",
                                      "TTL expired",
                                      "command not supported",
                                      "address type not supported"};
  if (code < std::size(texts)) return texts[code];
  return "unknown reply code " + std::to_string(code);
}

std::string Base64(const std::string& bytes) {
  // EVP_EncodeBlock writes four characters for each started group of three bytes, plus a closing
  // zero. The 7 bytes of "user:pw" need 4 * 3 + 1 = 13, and the returned length leaves the zero
  // out.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int length =
      EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

// Sub-negotiation of version 1: each field carries a one-byte length, which is why longer fields
// are refused. The second reply byte is the status, and only 0 is success.
void Socks5Authenticate(ByteStream& stream, const std::string& user, const std::string& password) {
  if (user.size() > 255 || password.size() > 255) Fail("SOCKS 5 user name or password longer than 255 bytes");
  std::string request;
  request.push_back(1);
  request.push_back(static_cast<char>(user.size()));
  request += user;
  request.push_back(static_cast<char>(password.size()));
  request += password;
  stream.Write(request);
  char reply[2];
  stream.ReadExact(reply, 2);
  if (reply[1] != 0) Fail("the SOCKS 5 proxy refused the user name or password");
}

}  // namespace

void Socks4Connect(ByteStream& stream, const std::array<unsigned char, 4>& ipv4, std::uint16_t port,
                   const std::string& userId) {
  // The user id field ends at the first zero byte, so an embedded zero would cut it short.
  if (userId.find('\0') != std::string::npos) Fail("the SOCKS 4 user id contains a zero byte");
  // Version 4 and command 1 (connect), then port and address in network order, then the user id
  // and its terminating zero.
  std::string request = {4, 1};
  AppendPort(request, port);
  request.append(reinterpret_cast<const char*>(ipv4.data()), ipv4.size());
  request += userId;
  request.push_back('\0');
  stream.Write(request);

  // The reply is always 8 bytes. Its first byte is accepted as 0 or 4, and the second must be 90
  // for the tunnel to be open.
  char reply[8];
  stream.ReadExact(reply, sizeof reply);
  if (reply[0] != 0 && reply[0] != 4) Fail("the proxy does not answer as a SOCKS 4 proxy");
  const auto code = static_cast<unsigned char>(reply[1]);
  if (code != 90) Fail("SOCKS 4 proxy: " + Socks4Reason(code));
}

void Socks5Connect(ByteStream& stream, const std::string& host, std::uint16_t port, const std::string& user,
                   const std::string& password) {
  // Method 2 (user name and password) is offered besides method 0 (none) only when credentials are
  // set, so the proxy can only pick a method this code can answer.
  const bool withLogin = !user.empty() || !password.empty();
  stream.Write(withLogin ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3));
  char choice[2];
  stream.ReadExact(choice, 2);
  if (choice[0] != 5) Fail("the proxy does not answer as a SOCKS 5 proxy");
  switch (static_cast<unsigned char>(choice[1])) {
    case 0:
      break;
    case 2:
      if (!withLogin) Fail("the SOCKS 5 proxy asks for a user name and password, and none is set");
      Socks5Authenticate(stream, user, password);
      break;
    // 0xff means the proxy accepts none of the offered methods.
    case 0xff:
      Fail(withLogin ? "the SOCKS 5 proxy accepts neither user name and password nor no authentication"
                     : "the SOCKS 5 proxy requires authentication");
    default:
      Fail("the SOCKS 5 proxy chose an authentication method that was not offered");
  }

  // Version 5, command 1 (connect), reserved 0, then the address type. Type 1 is IPv4 and type 4
  // is IPv6. Type 3 is a name the proxy resolves, and it carries a one-byte length.
  std::string request = {5, 1, 0};
  unsigned char binary[16];
  if (::inet_pton(AF_INET, host.c_str(), binary) == 1) {
    request.push_back(1);
    request.append(reinterpret_cast<const char*>(binary), 4);
  } else if (::inet_pton(AF_INET6, host.c_str(), binary) == 1) {
    request.push_back(4);
    request.append(reinterpret_cast<const char*>(binary), 16);
  } else {
    if (host.empty() || host.size() > 255) Fail("host name unusable for SOCKS 5");
    request.push_back(3);
    request.push_back(static_cast<char>(host.size()));
    request += host;
  }
  AppendPort(request, port);
  stream.Write(request);

  // The reply head holds version, reply code, reserved byte and address type. The bound address
  // and port that follow are read and dropped, so none of their bytes is left in front of the
  // tunnelled data.
  char head[4];
  stream.ReadExact(head, 4);
  if (head[0] != 5) Fail("the proxy does not answer as a SOCKS 5 proxy");
  const auto code = static_cast<unsigned char>(head[1]);
  if (code != 0) Fail("SOCKS 5 proxy: " + Socks5Reason(code));
  std::size_t rest = 0;
  switch (head[3]) {
    case 1:
      rest = 4;
      break;
    case 4:
      rest = 16;
      break;
    case 3:
      rest = ReadByte(stream);
      break;
    default:
      Fail("the SOCKS 5 proxy answered with an unknown address type");
  }
  // Address bytes plus two port bytes. For a name, ReadByte has already consumed the length byte.
  std::string bound(rest + 2, '\0');
  stream.ReadExact(bound.data(), bound.size());
}

void HttpConnect(ByteStream& stream, const std::string& host, std::uint16_t port, const std::string& user,
                 const std::string& password) {
  // A CR or LF in any of these would end a request line early and start a new header.
  for (unsigned char c : host + user + password) {
    if (c < 0x20 || c == 0x7f) Fail("control character in the HTTP proxy request");
  }
  unsigned char binary[16];
  const bool ipv6 = ::inet_pton(AF_INET6, host.c_str(), binary) == 1;
  // An IPv6 literal is bracketed in the authority, so "::1" with port 5222 becomes "[::1]:5222".
  // Names and IPv4 addresses go as they are.
  const std::string authority = (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
  std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  if (!user.empty() || !password.empty())
    request += "Proxy-Authorization: Basic " + Base64(user + ":" + password) + "\r\n";
  request += "\r\n";
  stream.Write(request);

  // Byte by byte, so nothing of the tunnelled stream is taken with the answer.
  std::string head;
  // Reads until the blank line that ends the header. The size check caps how many header bytes a
  // proxy can send.
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    if (head.size() > 16384) Fail("the HTTP proxy's answer is too long");
    head.push_back(static_cast<char>(ReadByte(stream)));
  }
  const std::string statusLine = head.substr(0, head.find("\r\n"));
  const auto space = statusLine.find(' ');
  if (statusLine.compare(0, 5, "HTTP/") != 0 || space == std::string::npos)
    Fail("the proxy does not answer as an HTTP proxy");
  // Takes the three characters after the first space: "HTTP/1.1 200 Connection established" gives
  // "200", and any 2xx code opens the tunnel.
  const std::string code = statusLine.substr(space + 1, 3);
  if (code.size() == 3 && code[0] == '2') return;
  // 407 is the proxy's demand for credentials; the message depends on whether any were sent.
  if (code == "407")
    Fail(user.empty() && password.empty() ? "the HTTP proxy requires authentication"
                                          : "the HTTP proxy refused the user name or password");
  Fail("the HTTP proxy refused the tunnel: " + statusLine);
}

}  // namespace stanzer::net
