/*
 * Resolves host names so that a blocking getaddrinfo cannot hold up cancellation. The look-up runs
 * on a detached thread that writes its outcome into a shared Lookup and signals an EventFd.
 * Meanwhile the caller polls that descriptor together with stopFd under the deadline. Once
 * signalled, the caller takes the mutex, maps getaddrinfo failures to TransportError kinds and
 * copies the list into ResolvedAddress values.
 */
#include "Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "EventFd.h"
#include "TransportError.h"

namespace stanzer::net {
namespace {

// Shared by the caller and the look-up thread; whichever lets go last frees it.
struct Lookup {
  std::string host;
  std::string service;
  int family = AF_UNSPEC;
  EventFd done;
  std::mutex mutex;
  // The look-up thread writes these fields under mutex before signalling done. The caller reads
  // them only after that signal.
  int result = 0;
  int systemError = 0;
  addrinfo* list = nullptr;

  // Frees the getaddrinfo list when the last reference goes, even when the caller has already
  // given up.
  ~Lookup() {
    if (list) ::freeaddrinfo(list);
  }
};

// These codes say the name itself does not resolve and become HostNotFound; every other code
// becomes Error.
bool IsNameFailure(int code) {
  switch (code) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_FAIL:
    case EAI_AGAIN:
    case EAI_ADDRFAMILY:
      return true;
    default:
      return false;
  }
}

}  // namespace

void CheckHostName(const std::string& host) {
  if (host.empty()) throw TransportError(TransportFailure::HostNotFound, "no host name given");
  if (host.size() > 255) throw TransportError(TransportFailure::HostNotFound, "the host name is too long");
  for (unsigned char c : host) {
    // Bytes up to 0x20 include the space, so one check covers white space and control characters.
    if (c <= 0x20 || c == 0x7f)
      throw TransportError(TransportFailure::HostNotFound, "the host name contains a space or control character");
  }
}

std::vector<ResolvedAddress> Resolve(const std::string& host, std::uint16_t port, int family, int stopFd,
                                     const Deadline& deadline) {
  CheckHostName(host);
  auto lookup = std::make_shared<Lookup>();
  lookup->host = host;
  lookup->service = std::to_string(port);
  lookup->family = family;

  // The thread holds its own reference to lookup. After a cancel or time-out throws here, it still
  // writes into live memory and frees it when done.
  std::thread([lookup] {
    addrinfo hints{};
    hints.ai_family = lookup->family;
    hints.ai_socktype = SOCK_STREAM;
    // The service is always a decimal port, so no service-name look-up is wanted.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int result = ::getaddrinfo(lookup->host.c_str(), lookup->service.c_str(), &hints, &list);
    // Read at once, before the lock, because errno carries the reason only for EAI_SYSTEM.
    const int systemError = errno;
    std::lock_guard guard(lookup->mutex);
    lookup->result = result;
    lookup->systemError = systemError;
    lookup->list = list;
    lookup->done.Signal();
  }).detach();

  pollfd fds[2] = {{lookup->done.fd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, deadline.PollTimeout());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw TransportError::FromErrno(errno, "waiting for the name look-up failed");
    if (ready == 0) {
      deadline.ThrowIfExpired();
      continue;
    }
    if (fds[1].revents) throw TransportError(TransportFailure::Cancelled, "connection cancelled");
    if (fds[0].revents) break;
  }

  std::lock_guard guard(lookup->mutex);
  if (lookup->result != 0) {
    const std::string text = "cannot resolve host " + host + ": " + ::gai_strerror(lookup->result);
    if (lookup->result == EAI_SYSTEM) throw TransportError::FromErrno(lookup->systemError, text);
    throw TransportError(IsNameFailure(lookup->result) ? TransportFailure::HostNotFound : TransportFailure::Error,
                         text);
  }
  std::vector<ResolvedAddress> addresses;
  for (addrinfo* ai = lookup->list; ai; ai = ai->ai_next) {
    // Skips entries whose address would not fit the fixed storage.
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    ResolvedAddress entry;
    std::memcpy(&entry.address, ai->ai_addr, ai->ai_addrlen);
    entry.length = ai->ai_addrlen;
    entry.family = ai->ai_family;
    addresses.push_back(entry);
  }
  if (addresses.empty()) throw TransportError(TransportFailure::HostNotFound, "host " + host + " has no address");
  return addresses;
}

// Gives empty text for families other than IPv4 and IPv6, because the buffer starts zeroed.
std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  return text;
}

}  // namespace stanzer::net
