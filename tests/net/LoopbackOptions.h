// Connection options for a server of the test on this machine.
#pragma once

#include "net/ConnectOptions.h"

namespace kestrum::test {

inline stanzer::net::ConnectOptions Loopback(unsigned short port) {
  stanzer::net::ConnectOptions options;
  options.host = "127.0.0.1";
  options.port = port;
  return options;
}

}  // namespace kestrum::test
