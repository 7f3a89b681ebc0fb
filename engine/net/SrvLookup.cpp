/*
 * Turns a domain into an ordered list of server targets to try. ServerTargets asks the lookup
 * function for the direct-TLS SRV name, then the plain one, and orders each answer with
 * OrderSrvRecords. It then appends the domain itself on 5222. LookupSrv is the c-ares lookup: it
 * runs one SRV query on its own channel and drives it with poll. It also watches stopFd and the
 * deadline, and the OnAnswer callback collects the answer.
 */
#include "SrvLookup.h"

#include <ares.h>
#include <arpa/nameser.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <numeric>

#include "TransportError.h"

namespace stanzer::net {

std::vector<SrvRecord> OrderSrvRecords(std::vector<SrvRecord> records,
                                       const std::function<std::uint32_t(std::uint32_t)>& pick) {
  // The sort is stable, so records of equal priority keep their received order before the weighted
  // draw.
  std::stable_sort(records.begin(), records.end(),
                   [](const SrvRecord& a, const SrvRecord& b) { return a.priority < b.priority; });
  std::vector<SrvRecord> ordered;
  auto group = records.begin();
  while (group != records.end()) {
    auto end = std::find_if(group, records.end(), [&](const SrvRecord& r) { return r.priority != group->priority; });
    // Zero weights first, so that they have a small chance when others are heavier.
    std::vector<SrvRecord> left(group, end);
    std::stable_partition(left.begin(), left.end(), [](const SrvRecord& r) { return r.weight == 0; });
    while (!left.empty()) {
      // Each round draws up to the sum of the remaining weights and picks the first record whose
      // running weight reaches the draw. Weights 0, 10 and 30 give a total of 40. A draw of 0
      // picks the zero-weight record, 1 to 10 picks weight 10, and 11 to 40 picks weight 30. The
      // picked record leaves the pool before the next draw.
      const std::uint32_t total = std::accumulate(left.begin(), left.end(), std::uint32_t{0},
                                                  [](std::uint32_t sum, const SrvRecord& r) { return sum + r.weight; });
      // Clamped, so a pick beyond total still lands on the last record.
      const std::uint32_t draw = std::min(pick(total), total);
      std::uint32_t running = 0;
      auto chosen = left.begin();
      for (auto it = left.begin(); it != left.end(); ++it) {
        running += it->weight;
        if (running >= draw) {
          chosen = it;
          break;
        }
      }
      ordered.push_back(std::move(*chosen));
      left.erase(chosen);
    }
    group = end;
  }
  return ordered;
}

std::vector<ServerTarget> ServerTargets(const std::string& domain, const SrvLookupFunction& lookup,
                                        const std::function<std::uint32_t(std::uint32_t)>& pick) {
  std::vector<ServerTarget> targets;
  // Direct-TLS targets come first, so they are tried before the STARTTLS ones.
  for (const bool directTls : {true, false}) {
    const auto records = lookup((directTls ? "_xmpps-client._tcp." : "_xmpp-client._tcp.") + domain);
    // A single "." says the service is decidedly not offered under this name.
    if (records.size() == 1 && (records[0].target.empty() || records[0].target == ".")) continue;
    // Records with an empty target or port 0 cannot be connected to and are dropped.
    for (auto& record : OrderSrvRecords(records, pick))
      if (!record.target.empty() && record.port != 0) targets.push_back({record.target, record.port, directTls});
  }
  // This target is not added again when an SRV record already names the domain on 5222 without
  // direct TLS.
  const ServerTarget fallback{domain, 5222, false};
  if (std::find(targets.begin(), targets.end(), fallback) == targets.end()) targets.push_back(fallback);
  return targets;
}

namespace {

struct QueryState {
  bool done = false;
  std::vector<SrvRecord> records;
};

// done is set on any status, so a failed or unparsable answer ends the wait with no records.
void OnAnswer(void* arg, int status, int, unsigned char* answer, int length) {
  auto* state = static_cast<QueryState*>(arg);
  state->done = true;
  if (status != ARES_SUCCESS) return;
  ares_srv_reply* reply = nullptr;
  if (ares_parse_srv_reply(answer, length, &reply) != ARES_SUCCESS) return;
  for (auto* r = reply; r; r = r->next) state->records.push_back({r->priority, r->weight, r->port, r->host});
  ares_free_data(reply);
}

class Channel {
 public:
  // call_once makes ares_library_init run once per process, even when first callers arrive
  // concurrently.
  Channel() {
    static std::once_flag once;
    std::call_once(once, [] { ares_library_init(ARES_LIB_INIT_ALL); });
    if (ares_init(&channel_) != ARES_SUCCESS)
      throw TransportError(TransportFailure::Error, "cannot start DNS look-ups");
  }
  ~Channel() { ares_destroy(channel_); }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ares_channel get() const { return channel_; }

 private:
  ares_channel channel_ = nullptr;
};

}  // namespace

std::vector<SrvRecord> LookupSrv(const std::string& name, const std::string& dnsServer, int stopFd,
                                 const Deadline& deadline) {
  // Outlives the channel: destroying it answers any query still open through this state.
  QueryState state;
  Channel channel;
  // c-ares reads a list here; one server is all we offer, so a comma is no address either.
  if (!dnsServer.empty() && (dnsServer.find(',') != std::string::npos ||
                             ares_set_servers_ports_csv(channel.get(), dnsServer.c_str()) != ARES_SUCCESS))
    throw TransportError(TransportFailure::Error, "the DNS server \"" + dnsServer + "\" is not an address");
  ares_query(channel.get(), name.c_str(), ns_c_in, ns_t_srv, OnAnswer, &state);
  // Each round rebuilds the poll set from the sockets c-ares currently uses, with stopFd always at
  // index 0.
  while (!state.done) {
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    const int bits = ares_getsock(channel.get(), sockets, ARES_GETSOCK_MAXNUM);
    pollfd fds[ARES_GETSOCK_MAXNUM + 1];
    nfds_t count = 0;
    fds[count++] = {stopFd, POLLIN, 0};
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
      short events = 0;
      if (ARES_GETSOCK_READABLE(bits, i)) events |= POLLIN;
      if (ARES_GETSOCK_WRITABLE(bits, i)) events |= POLLOUT;
      if (events) fds[count++] = {sockets[i], events, 0};
    }
    timeval limit{};
    timeval* next = ares_timeout(channel.get(), nullptr, &limit);
    // Converts the next c-ares time-out to milliseconds, so 1.5 s gives 1500. With no pending
    // time-out the wait has no limit unless the deadline is earlier.
    int timeout = next ? static_cast<int>(next->tv_sec * 1000 + next->tv_usec / 1000) : -1;
    timeout = Deadline::Earlier(timeout, deadline.PollTimeout());
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw TransportError::FromErrno(errno, "waiting for the DNS answer failed");
    if (fds[0].revents) throw TransportError(TransportFailure::Cancelled, "connection cancelled");
    if (ready == 0) {
      deadline.ThrowIfExpired();
      ares_process_fd(channel.get(), ARES_SOCKET_BAD, ARES_SOCKET_BAD);  // c-ares' own time-outs
      continue;
    }
    // Errors and hang-ups are passed to c-ares as readable, so it reads the socket and notices the
    // failure.
    for (nfds_t i = 1; i < count; ++i)
      if (fds[i].revents)
        ares_process_fd(channel.get(), fds[i].revents & (POLLIN | POLLERR | POLLHUP) ? fds[i].fd : ARES_SOCKET_BAD,
                        fds[i].revents & POLLOUT ? fds[i].fd : ARES_SOCKET_BAD);
  }
  return state.records;
}

}  // namespace stanzer::net
