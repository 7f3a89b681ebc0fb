// Against real servers and proxies started by the fixtures of tests/integration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include <openssl/sha.h>

#include "net/Transport.h"

using namespace stanzer::net;

namespace {

std::string ServersDir() {
  const char* dir = std::getenv("KESTRUM_SERVERS_DIR");
  return dir ? dir : "";
}

// KEY=VALUE lines of the .env files the start scripts write.
std::map<std::string, std::string> ReadEnv(const std::string& name) {
  std::map<std::string, std::string> values;
  std::ifstream file(ServersDir() + "/" + name + ".env");
  std::string line;
  while (std::getline(file, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

std::uint16_t Port(const std::map<std::string, std::string>& env, const std::string& key) {
  const auto it = env.find(key);
  if (it == env.end()) {
    ADD_FAILURE() << key << " missing from " << ServersDir();
    return 0;
  }
  return static_cast<std::uint16_t>(std::stoi(it->second));
}

enum class Route { Direct, Tls, Socks5, Socks4, Http, Socks5Tls, HttpTls };

struct Target {
  std::string server;  // "ejabberd" or "prosody"
  Route route;
};

std::string RouteName(Route route) {
  static const char* const names[] = {"Direct", "Tls", "Socks5", "Socks4", "Http", "Socks5Tls", "HttpTls"};
  return names[static_cast<int>(route)];
}

void PrintTo(const Target& target, std::ostream* os) { *os << target.server << RouteName(target.route); }

bool UsesTls(Route route) { return route == Route::Tls || route == Route::Socks5Tls || route == Route::HttpTls; }

ConnectOptions OptionsFor(const Target& target) {
  const auto server = ReadEnv(target.server);
  const auto proxies = ReadEnv("proxies");
  std::string prefix = target.server == "ejabberd" ? "EJABBERD_" : "PROSODY_";
  ConnectOptions options;
  options.host = "localhost";
  options.port = Port(server, prefix + (UsesTls(target.route) ? "TLS_PORT" : "C2S_PORT"));
  options.tls.enabled = UsesTls(target.route);
  options.tls.extraCaFile = ServersDir() + "/ca/ca.pem";
  const std::string user = proxies.count("PROXY_USER") ? proxies.at("PROXY_USER") : "";
  const std::string password = proxies.count("PROXY_PASSWORD") ? proxies.at("PROXY_PASSWORD") : "";
  switch (target.route) {
    case Route::Socks5:
    case Route::Socks5Tls:
      options.proxy = {ProxyKind::Socks5, "127.0.0.1", Port(proxies, "SOCKS5_PORT"), user, password};
      break;
    case Route::Socks4:
      options.proxy = {ProxyKind::Socks4, "127.0.0.1", Port(proxies, "SOCKS4_PORT"), "kestrum", ""};
      break;
    case Route::Http:
    case Route::HttpTls:
      options.proxy = {ProxyKind::HttpConnect, "127.0.0.1", Port(proxies, "HTTP_PROXY_PORT"), user, password};
      break;
    default:
      break;
  }
  return options;
}

TransportFailure ConnectFailure(const ConnectOptions& options, std::string& text) {
  try {
    Transport transport;
    transport.Connect(options);
  } catch (const TransportError& error) {
    text = error.what();
    return error.failure();
  }
  ADD_FAILURE() << "connected";
  return TransportFailure::Error;
}

// Reads (phase two) until text has arrived, then closes the connection.
std::string ReadUntil(Transport& transport, const std::string& text) {
  std::string received;
  std::thread closer;
  try {
    transport.ReadLoop([&](std::string chunk) {
      received += chunk;
      if (received.find(text) != std::string::npos && !closer.joinable())
        closer = std::thread([&] { transport.Close(); });
    });
  } catch (const TransportError& error) {
    ADD_FAILURE() << error.what() << " after " << received;
  }
  if (closer.joinable()) closer.join();
  return received;
}

std::string Sha1Hex(const std::string& text) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string hex;
  for (unsigned char byte : digest) {
    static const char* const digits = "0123456789abcdef";
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

class ServerRoute : public testing::TestWithParam<Target> {};

// Opens the stream, then asks for the login fields: the answer proves that the reader's second
// phase works over this route too.
TEST_P(ServerRoute, OpensStreamAndExchangesAStanza) {
  Transport transport;
  transport.Connect(OptionsFor(GetParam()));
  transport.Send(BuildStreamHeader("localhost"));
  const StreamOpening opening = transport.ReadStreamHeader();
  EXPECT_FALSE(opening.id.empty());
  EXPECT_NE(opening.header.find("from='localhost'"), std::string::npos) << opening.header;

  transport.Send("<iq type='get' id='auth1'><query xmlns='jabber:iq:auth'><username>alice</username></query></iq>");
  const std::string received = opening.rest + ReadUntil(transport, "</iq>");
  EXPECT_NE(received.find("id='auth1'"), std::string::npos) << received;
  EXPECT_NE(received.find("<password/>"), std::string::npos) << received;
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerRoute,
                         testing::Values(Target{"ejabberd", Route::Direct}, Target{"ejabberd", Route::Tls},
                                         Target{"ejabberd", Route::Socks5}, Target{"ejabberd", Route::Socks4},
                                         Target{"ejabberd", Route::Http}, Target{"ejabberd", Route::Socks5Tls},
                                         Target{"prosody", Route::Direct}, Target{"prosody", Route::Tls},
                                         Target{"prosody", Route::Socks5}, Target{"prosody", Route::Socks4},
                                         Target{"prosody", Route::HttpTls}),
                         [](const testing::TestParamInfo<Target>& info) {
                           return info.param.server + RouteName(info.param.route);
                         });

// The fixtures' accounts log in with the old jabber:iq:auth, by password and, where the server
// offers it, by digest.
TEST(Accounts, LogInWithLegacyAuthentication) {
  struct Case {
    std::string server;
    bool digest;
  };
  for (const Case& c : {Case{"ejabberd", false}, Case{"ejabberd", true}, Case{"prosody", false}}) {
    Transport transport;
    transport.Connect(OptionsFor({c.server, Route::Direct}));
    transport.Send(BuildStreamHeader("localhost"));
    const StreamOpening opening = transport.ReadStreamHeader();
    const std::string credential =
        c.digest ? "<digest>" + Sha1Hex(opening.id + "bob-pass") + "</digest>" : "<password>bob-pass</password>";
    transport.Send("<iq type='set' id='login'><query xmlns='jabber:iq:auth'><username>bob</username>" + credential +
                   "<resource>net</resource></query></iq>");
    const std::string answer = ReadUntil(transport, "id='login'");
    EXPECT_NE(answer.find("type='result'"), std::string::npos) << c.server << " digest " << c.digest << ": " << answer;
  }
}

// Without the test CA, or with an unrelated one, the servers' certificate is refused.
TEST(Tls, UntrustedCertificateIsRefusedWithItsReason) {
  for (const std::string server : {"ejabberd", "prosody"}) {
    for (const std::string& ca : {std::string(), ServersDir() + "/ca/other-ca.pem"}) {
      ConnectOptions options = OptionsFor({server, Route::Tls});
      options.tls.extraCaFile = ca;
      std::string text;
      EXPECT_EQ(ConnectFailure(options, text), TransportFailure::Error);
      EXPECT_NE(text.find("not trusted"), std::string::npos) << text;
    }
  }
}

// The certificate names localhost and 127.0.0.1; Prosody also listens on 127.0.0.2, which the
// certificate does not name.
TEST(Tls, CertificateIsCheckedAgainstTheHostAsked) {
  ConnectOptions options = OptionsFor({"prosody", Route::Tls});
  options.host = "127.0.0.1";
  {
    Transport transport;
    EXPECT_NO_THROW(transport.Connect(options));
  }
  options.host = "127.0.0.2";
  std::string text;
  EXPECT_EQ(ConnectFailure(options, text), TransportFailure::Error);
  EXPECT_NE(text.find("not trusted"), std::string::npos) << text;
  EXPECT_NE(text.find("mismatch"), std::string::npos) << text;
}

TEST(Tls, MissingCaFileIsReported) {
  ConnectOptions options = OptionsFor({"ejabberd", Route::Tls});
  options.tls.extraCaFile = ServersDir() + "/ca/does-not-exist.pem";
  std::string text;
  EXPECT_EQ(ConnectFailure(options, text), TransportFailure::Error);
  EXPECT_NE(text.find("does-not-exist.pem"), std::string::npos) << text;
}

TEST(Proxy, WrongCredentialsAreRefused) {
  for (Route route : {Route::Socks5, Route::Http}) {
    ConnectOptions options = OptionsFor({"prosody", route});
    options.proxy.password = "wrong";
    std::string text;
    EXPECT_EQ(ConnectFailure(options, text), TransportFailure::Error);
    EXPECT_NE(text.find("refused the user name or password"), std::string::npos) << text;
  }
}

TEST(Proxy, MissingCredentialsAreReported) {
  ConnectOptions options = OptionsFor({"prosody", Route::Socks5});
  options.proxy.user.clear();
  options.proxy.password.clear();
  std::string text;
  EXPECT_EQ(ConnectFailure(options, text), TransportFailure::Error);
  EXPECT_NE(text.find("requires authentication"), std::string::npos) << text;
}

}  // namespace
