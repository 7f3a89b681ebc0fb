// Finding the server of a domain: SRV order and the targets tried, against a scripted look-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include "net/EventFd.h"
#include "net/SrvLookup.h"
#include "net/TransportError.h"

namespace stanzer::net {
namespace {

using ::testing::ElementsAre;

// Keeps only the target names, in order, so an ordering can be compared with ElementsAre.
std::vector<std::string> Targets(const std::vector<SrvRecord>& records) {
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.target);
  return names;
}

// Records are grouped by ascending priority ("first" at 5, then the 10s, then "backup" at 20).
// Within a group, the draw function is handed the group's remaining weight total and the pick is
// made by running sum.
TEST(SrvOrder, LowerPriorityFirstAndWeightDecidesWithinOne) {
  const std::vector<SrvRecord> records = {
      {20, 0, 5222, "backup"}, {10, 10, 5222, "light"}, {10, 90, 5222, "heavy"}, {5, 0, 5222, "first"}};
  // A draw of the total always lands on the last record of the running sum; a draw of 0 on the
  // first with any weight (zero weights go first, so they can be drawn at 0).
  EXPECT_THAT(Targets(OrderSrvRecords(records, [](std::uint32_t total) { return total; })),
              ElementsAre("first", "heavy", "light", "backup"));
  // Traced: the priority-10 total is 100 and a draw of 0 takes "light" (running sum 10). "heavy"
  // is then alone, so it follows.
  EXPECT_THAT(Targets(OrderSrvRecords(records, [](std::uint32_t) { return 0u; })),
              ElementsAre("first", "light", "heavy", "backup"));
  // 11 of 100 falls past "light" (10) into "heavy".
  EXPECT_THAT(Targets(OrderSrvRecords(records, [](std::uint32_t total) { return total == 100 ? 11u : 0u; })),
              ElementsAre("first", "heavy", "light", "backup"));
}

// Twenty records are spread over priorities 0 to 2, with weights from 0 to 4, some of them zero. A
// pseudo-random draw checks that the count is kept and that no higher priority ever comes before a
// lower one.
TEST(SrvOrder, EveryRecordIsKeptWhateverTheDraw) {
  std::vector<SrvRecord> records;
  for (int i = 0; i < 20; ++i)
    records.push_back(
        {static_cast<std::uint16_t>(i % 3), static_cast<std::uint16_t>(i * 7 % 5), 5222, "h" + std::to_string(i)});
  std::uint32_t seed = 1;
  // A linear congruential sequence reduced modulo total + 1, so each draw lies in 0..total
  // inclusive, and is 0 whenever the remaining weights sum to zero.
  const auto ordered =
      OrderSrvRecords(records, [&](std::uint32_t total) { return (seed = seed * 1103515245 + 12345) % (total + 1); });
  ASSERT_EQ(ordered.size(), records.size());
  for (std::size_t i = 1; i < ordered.size(); ++i) EXPECT_LE(ordered[i - 1].priority, ordered[i].priority);
}

// One scripted zone. name labels the generated test, zone maps each SRV query name to its answer,
// and expected is the full list ServerTargets should give.
struct TargetCase {
  const char* name;
  std::map<std::string, std::vector<SrvRecord>> zone;
  std::vector<ServerTarget> expected;
};
// Lets test output show the case by its name instead of printing the maps.
void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class ServerTargetsFor : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ServerTargetsFor, DirectTlsFirstThenStartTlsThenTheDomain) {
  const auto& zone = GetParam().zone;
  std::vector<std::string> asked;
  // The second argument answers each look-up from the zone and records every name asked. The third
  // is the weighted draw, fixed at 0 so the order within a priority is fixed.
  const auto targets = ServerTargets(
      "example.org",
      [&](const std::string& name) {
        asked.push_back(name);
        auto found = zone.find(name);
        // A name missing from the zone answers with no records, as a domain without that SRV entry
        // would.
        return found == zone.end() ? std::vector<SrvRecord>{} : found->second;
      },
      [](std::uint32_t) { return 0u; });
  // Both services are asked, the direct-TLS one first, whatever the zone holds, even when it is
  // empty.
  EXPECT_THAT(asked, ElementsAre("_xmpps-client._tcp.example.org", "_xmpp-client._tcp.example.org"));
  // A ServerTarget holds host, port and whether TLS starts at once. In these cases, only targets
  // from the _xmpps-client answer have that flag set.
  EXPECT_EQ(targets, GetParam().expected);
}

// "Both" shows the full order. The direct-TLS target comes first. Then come the plain targets by
// priority: "a" at 0 goes before "b" at 1, although "a" is listed second. Last comes the domain
// itself on port 5222.
INSTANTIATE_TEST_SUITE_P(
    Zones, ServerTargetsFor,
    ::testing::Values(TargetCase{"NoRecords", {}, {{"example.org", 5222, false}}},
                      TargetCase{"Both",
                                 {{"_xmpps-client._tcp.example.org", {{0, 0, 5223, "tls.example.org"}}},
                                  {"_xmpp-client._tcp.example.org",
                                   {{1, 0, 5269, "b.example.org"}, {0, 0, 5222, "a.example.org"}}}},
                                 {{"tls.example.org", 5223, true},
                                  {"a.example.org", 5222, false},
                                  {"b.example.org", 5269, false},
                                  {"example.org", 5222, false}}},
                      // "." means: not offered here.
                      TargetCase{"DirectTlsRefused",
                                 {{"_xmpps-client._tcp.example.org", {{0, 0, 0, "."}}},
                                  {"_xmpp-client._tcp.example.org", {{0, 0, 5222, "xmpp.example.org"}}}},
                                 {{"xmpp.example.org", 5222, false}, {"example.org", 5222, false}}},
                      // The domain itself is not tried twice.
                      TargetCase{"RecordNamesTheDomain",
                                 {{"_xmpp-client._tcp.example.org", {{0, 0, 5222, "example.org"}}}},
                                 {{"example.org", 5222, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The look-up asks the DNS server it is given: here a loopback socket that takes the query and
// never answers, so the wait ends at the deadline.
TEST(SrvLookUp, AsksTheGivenDnsServer) {
  // A UDP socket on loopback with port 0, so the system picks a free port, which getsockname then
  // reads back into address.
  const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // The server is given as address:port text, the form LookupSrv takes.
  const std::string dnsServer = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  EventFd stop;
  try {
    // Nothing ever answers, so the call must end by the 500 ms deadline with a TimedOut error.
    LookupSrv("_xmpp-client._tcp.example.org", dnsServer, stop.fd(), Deadline::In(500, "the look-up"));
    ADD_FAILURE() << "a server that never answers gave an answer";
  } catch (const TransportError& error) {
    EXPECT_EQ(error.failure(), TransportFailure::TimedOut) << error.what();
  }
  char query[512];
  // MSG_DONTWAIT makes the read return at once when no query arrived, instead of blocking the
  // test.
  const auto received = ::recv(server, query, sizeof query, MSG_DONTWAIT);
  ::close(server);
  ASSERT_GT(received, 0) << "nothing was asked of " << dnsServer;
  // The queried name must appear in the datagram in the length-prefixed label form DNS uses on the
  // wire.
  EXPECT_NE(std::string(query, static_cast<std::size_t>(received))
                .find("\x0c_xmpp-client\x04_tcp\x07"
                      "example\x03org"),
            std::string::npos);
}

// The texts are a host name, a list of two addresses, and an address with a non-numeric port. Each
// must fail as Error rather than wait out the deadline as TimedOut.
TEST(SrvLookUp, ADnsServerThatIsNoAddressIsAnError) {
  EventFd stop;
  for (const char* bad : {"dns.example.org", "127.0.0.1,127.0.0.2", "127.0.0.1:port"}) {
    SCOPED_TRACE(bad);
    try {
      LookupSrv("_xmpp-client._tcp.example.org", bad, stop.fd(), Deadline::In(500, "the look-up"));
      ADD_FAILURE() << "accepted";
    } catch (const TransportError& error) {
      EXPECT_EQ(error.failure(), TransportFailure::Error) << error.what();
    }
  }
}

}  // namespace
}  // namespace stanzer::net
