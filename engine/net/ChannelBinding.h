// What ties a SCRAM login to the TLS session it runs in (RFC 5929, RFC 9266).
#pragma once

#include <string>
#include <vector>

typedef struct ssl_st SSL;

namespace stanzer::net {

struct ChannelBinding {
  std::string type;  // "tls-unique" or "tls-exporter"
  std::string data;  // raw bytes
};

// The bindings an established session offers, the preferred first: tls-exporter on TLS 1.3
// (tls-unique is undefined there), tls-unique below it. tls-exporter on TLS 1.2 is safe only
// with the extended master secret, so it is not offered there.
std::vector<ChannelBinding> ChannelBindingsOf(SSL* ssl);

}  // namespace stanzer::net
