/*
 * Turns an errno into a TransportError: ECONNRESET maps to ConnectionReset, any other value to
 * Error, with strerror's text appended.
 */
#include "TransportError.h"

#include <cerrno>
#include <cstring>

namespace stanzer::net {

TransportError TransportError::FromErrno(int err, const std::string& what) {
  const TransportFailure failure = err == ECONNRESET ? TransportFailure::ConnectionReset : TransportFailure::Error;
  return TransportError(failure, what + ": " + std::strerror(err));
}

}  // namespace stanzer::net
