#pragma once

#include <stdexcept>
#include <string>

namespace stanzer::net {

// What went wrong, in the terms the connection reports to its user.
enum class TransportFailure {
  HostNotFound,     // the name did not resolve
  ConnectionReset,  // the peer reset the connection (ECONNRESET)
  Closed,           // the peer closed the connection
  Cancelled,        // Close() was called while the operation waited
  TimedOut,         // the peer stayed silent past the time allowed
  Error,            // anything else: refused, TLS, proxy, protocol
};

class TransportError : public std::runtime_error {
 public:
  TransportError(TransportFailure failure, const std::string& what) : std::runtime_error(what), failure_(failure) {}
  TransportFailure failure() const { return failure_; }

  // An error for the system error number err, with what happened in front of its text.
  static TransportError FromErrno(int err, const std::string& what);

 private:
  TransportFailure failure_;
};

}  // namespace stanzer::net
