// SCRAM with channel binding: which mechanism and GS2 header the client picks for what the
// server offers and the TLS session allows, and, over a real TLS connection on loopback, that
// the binding the client takes from its session is the one the server sees in its own, so
// GNU SASL on the server's side accepts the login, and refuses it with any other binding.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gsasl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SaslMechanism.h"
#include "net/ChannelBinding.h"
#include "net/Transport.h"

namespace {

using stanzer::ChooseSaslMechanism;
using stanzer::SaslChoiceRules;
using stanzer::SaslExchange;
using stanzer::net::ChannelBinding;

constexpr char kPassword[] = "pässword";
const SaslExchange::Credentials kCredentials{"user", kPassword, "localhost"};

std::string Base64Decode(const std::string& text) {
  char* raw = nullptr;
  std::size_t size = 0;
  if (gsasl_base64_from(text.data(), text.size(), &raw, &size) != GSASL_OK) throw std::runtime_error("base64");
  std::string result(raw, size);
  gsasl_free(raw);
  return result;
}

// The GS2 header of a SCRAM client-first message: everything before "n=user".
std::string Gs2Header(const std::string& clientFirst) {
  const auto decoded = Base64Decode(clientFirst);
  return decoded.substr(0, decoded.find("n=user"));
}

enum class Tls { None, V12, V13 };

struct ChoiceCase {
  const char* name;
  std::vector<std::string> offered;
  Tls tls;
  std::optional<std::vector<std::string>> advertised;  // the server's XEP-0440 list
  std::string mechanism;
  std::string header;
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class BindingChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BindingChoice, PicksPlusOnlyWithABindingTheServerAccepts) {
  const auto& c = GetParam();
  SaslChoiceRules rules;
  rules.encrypted = c.tls != Tls::None;
  if (c.tls == Tls::V12) rules.bindings = {{"tls-unique", std::string(12, '\x01')}};
  if (c.tls == Tls::V13) rules.bindings = {{"tls-exporter", std::string(32, '\x02')}};
  rules.serverBindingTypes = c.advertised;
  const auto choice = ChooseSaslMechanism(c.offered, rules);
  ASSERT_EQ(choice.mechanism, c.mechanism) << choice.reason;
  EXPECT_EQ(choice.binding.has_value(), c.mechanism.ends_with("-PLUS"));
  SaslExchange exchange(choice.mechanism, kCredentials, choice.binding);
  EXPECT_EQ(Gs2Header(exchange.Start()), c.header);
}

const std::vector<std::string> kAll = {"SCRAM-SHA-1", "SCRAM-SHA-256", "SCRAM-SHA-1-PLUS", "SCRAM-SHA-256-PLUS"};
const std::vector<std::string> kPlain = {"SCRAM-SHA-1", "SCRAM-SHA-256"};

INSTANTIATE_TEST_SUITE_P(
    Cases, BindingChoice,
    ::testing::Values(
        // Without XEP-0440 the server is taken to accept tls-unique, RFC 5802's default.
        ChoiceCase{"Tls12TlsUniqueByDefault", kAll, Tls::V12, std::nullopt, "SCRAM-SHA-256-PLUS", "p=tls-unique,,"},
        ChoiceCase{"Sha1PlusBeforeSha256",
                   {"SCRAM-SHA-256", "SCRAM-SHA-1-PLUS"},
                   Tls::V12,
                   std::nullopt,
                   "SCRAM-SHA-1-PLUS",
                   "p=tls-unique,,"},
        // tls-unique does not exist on TLS 1.3; a server that names no type gets no -PLUS.
        ChoiceCase{"Tls13WithoutAdvertisedTypes", kAll, Tls::V13, std::nullopt, "SCRAM-SHA-256", "n,,"},
        ChoiceCase{"Tls13AdvertisedExporter", kAll, Tls::V13,
                   std::vector<std::string>{"tls-server-end-point", "tls-exporter"}, "SCRAM-SHA-256-PLUS",
                   "p=tls-exporter,,"},
        ChoiceCase{"Tls12AdvertisedWithoutUnique", kAll, Tls::V12,
                   std::vector<std::string>{"tls-exporter", "tls-server-end-point"}, "SCRAM-SHA-256", "n,,"},
        ChoiceCase{"Tls12AdvertisedUnique", kAll, Tls::V12, std::vector<std::string>{"tls-unique"},
                   "SCRAM-SHA-256-PLUS", "p=tls-unique,,"},
        ChoiceCase{"Tls13AdvertisedOnlyUnique", kAll, Tls::V13, std::vector<std::string>{"tls-unique"}, "SCRAM-SHA-256",
                   "n,,"},
        ChoiceCase{"NeverPlusWithoutTls", kAll, Tls::None, std::vector<std::string>{"tls-unique", "tls-exporter"},
                   "SCRAM-SHA-256", "n,,"},
        // We could bind but the server offers no -PLUS: RFC 5802 wants "y", which GNU SASL
        // cannot send (it refuses binding data without -PLUS), so "n" it is.
        ChoiceCase{"ServerWithoutPlus", kPlain, Tls::V12, std::nullopt, "SCRAM-SHA-256", "n,,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BindingChoice, OnlyPlusOfferedWithoutTlsFindsNothing) {
  SaslChoiceRules rules;
  rules.bindings = {{"tls-unique", "x"}};  // stale data must not count without TLS
  const auto choice = ChooseSaslMechanism({"SCRAM-SHA-256-PLUS", "SCRAM-SHA-1-PLUS"}, rules);
  EXPECT_TRUE(choice.mechanism.empty());
  EXPECT_THAT(choice.reason, ::testing::HasSubstr("SCRAM-SHA-256-PLUS"));
}

// A throwaway certificate for "localhost", its own authority.
struct Certificate {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_EC_gen("P-256"), &EVP_PKEY_free};
  std::unique_ptr<X509, decltype(&X509_free)> cert{X509_new(), &X509_free};

  Certificate() {
    X509* x = cert.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(x, name);
    X509_set_pubkey(x, key.get());
    X509V3_CTX context;
    X509V3_set_ctx(&context, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost");
    X509_add_ext(x, san, -1);
    X509_EXTENSION_free(san);
    if (X509_sign(x, key.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign the certificate");
  }
  void WritePem(const std::string& path) const {
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "w"), &fclose);
    if (!file || PEM_write_X509(file.get(), cert.get()) != 1) throw std::runtime_error("cannot write " + path);
  }
};

// A TLS server on loopback for one client: it takes the handshake at the TLS version given
// and records the binding its own side of the session yields.
class TlsPeer {
 public:
  TlsPeer(const Certificate& certificate, int version) : context_(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free) {
    SSL_CTX_set_min_proto_version(context_.get(), version);
    SSL_CTX_set_max_proto_version(context_.get(), version);
    SSL_CTX_use_certificate(context_.get(), certificate.cert.get());
    SSL_CTX_use_PrivateKey(context_.get(), certificate.key.get());
    // No session tickets: the client may be gone before they would be written.
    SSL_CTX_set_num_tickets(context_.get(), 0);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TlsPeer() {
    Wait();
    close(listener_);
  }
  std::uint16_t Port() const { return port_; }
  // Waits until the client has come and gone (or stops waiting for one).
  void Wait() {
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
  }
  // After Wait: the server's view of the binding, computed on its own.
  std::string TlsUnique() const { return unique_; }
  std::string Exporter() const { return exporter_; }

 private:
  void Serve() {
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    SSL* ssl = SSL_new(context_.get());
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) == 1) {
      // The server's peer is the client, whose Finished came first in this full handshake.
      unsigned char finished[EVP_MAX_MD_SIZE];
      unique_.assign(reinterpret_cast<char*>(finished), SSL_get_peer_finished(ssl, finished, sizeof finished));
      unsigned char key[32];
      static constexpr char kLabel[] = "EXPORTER-Channel-Binding";
      if (SSL_export_keying_material(ssl, key, sizeof key, kLabel, sizeof kLabel - 1, nullptr, 0, 0) == 1)
        exporter_.assign(reinterpret_cast<char*>(key), sizeof key);
      char buffer[256];
      while (SSL_read(ssl, buffer, sizeof buffer) > 0) {
      }
    }
    SSL_free(ssl);
    close(connection);
  }

  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::string unique_, exporter_;
};

// GNU SASL as the server, with the binding data of its side of the connection: its verdict on
// the client's login. The client sees the server's last word too.
int ServerVerdict(const char* mechanism, const ChannelBinding& serverBinding, SaslExchange& client) {
  Gsasl* context = nullptr;
  Gsasl_session* session = nullptr;
  if (gsasl_init(&context) != GSASL_OK) throw std::runtime_error("gsasl_init");
  gsasl_callback_set(context, [](Gsasl*, Gsasl_session* s, Gsasl_property property) {
    if (property == GSASL_PASSWORD) return gsasl_property_set(s, GSASL_PASSWORD, kPassword);
    return static_cast<int>(GSASL_NO_CALLBACK);
  });
  if (gsasl_server_start(context, mechanism, &session) != GSASL_OK) throw std::runtime_error("server start");
  char* encoded = nullptr;
  gsasl_base64_to(serverBinding.data.data(), serverBinding.data.size(), &encoded, nullptr);
  gsasl_property_set(session, serverBinding.type == "tls-exporter" ? GSASL_CB_TLS_EXPORTER : GSASL_CB_TLS_UNIQUE,
                     encoded);
  gsasl_free(encoded);
  int status = GSASL_NEEDS_MORE;
  std::string toServer = client.Start();
  for (;;) {
    char* output = nullptr;
    status = gsasl_step64(session, toServer.c_str(), &output);
    const std::string toClient = output ? output : "";
    gsasl_free(output);
    if (status == GSASL_OK) client.Answer(toClient);
    if (status != GSASL_NEEDS_MORE) break;
    toServer = client.Answer(toClient);
  }
  gsasl_finish(session);
  gsasl_done(context);
  return status;
}

struct WireCase {
  const char* name;
  int version;
  const char* type;
};
void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class BindingOnTheWire : public ::testing::TestWithParam<WireCase> {
 protected:
  void SetUp() override {
    caFile_ = ::testing::TempDir() + "localhost-" + std::to_string(getpid()) + ".pem";
    certificate_.WritePem(caFile_);
  }
  void TearDown() override { std::filesystem::remove(caFile_); }
  // One TLS connection to a peer held at the case's version: the client's bindings, and the
  // binding of the case's type as the server's side computed it.
  std::vector<ChannelBinding> Connect(ChannelBinding& server) {
    TlsPeer peer(certificate_, GetParam().version);
    stanzer::net::ConnectOptions options;
    options.host = "127.0.0.1";
    options.port = peer.Port();
    options.tls.enabled = true;
    options.tls.extraCaFile = caFile_;
    options.tls.serverName = "localhost";
    stanzer::net::Transport transport;
    transport.Connect(options);
    auto bindings = transport.ChannelBindings();
    transport.Close();
    peer.Wait();
    server.type = GetParam().type;
    server.data = std::string(GetParam().type) == "tls-unique" ? peer.TlsUnique() : peer.Exporter();
    return bindings;
  }

  std::string caFile_;
  Certificate certificate_;
};

TEST_P(BindingOnTheWire, TheServersOwnBindingVerifiesAndAnotherSessionsFails) {
  const auto& c = GetParam();
  ChannelBinding server, otherSession;
  const auto client = Connect(server);
  ASSERT_EQ(client.size(), 1u);
  EXPECT_EQ(client[0].type, c.type);
  EXPECT_FALSE(server.data.empty());
  EXPECT_EQ(client[0].data, server.data);

  SaslChoiceRules rules;
  rules.encrypted = true;
  rules.bindings = client;
  rules.serverBindingTypes = std::vector<std::string>{c.type};
  const auto choice = ChooseSaslMechanism(kAll, rules);
  ASSERT_EQ(choice.mechanism, "SCRAM-SHA-256-PLUS") << choice.reason;

  SaslExchange login(choice.mechanism, kCredentials, choice.binding);
  EXPECT_EQ(ServerVerdict("SCRAM-SHA-256-PLUS", server, login), GSASL_OK);
  EXPECT_TRUE(login.Finished());

  // A man in the middle holds two sessions; the binding of the other one gives him away.
  Connect(otherSession);
  ASSERT_NE(otherSession.data, server.data);
  SaslExchange relayed(choice.mechanism, kCredentials, choice.binding);
  EXPECT_NE(ServerVerdict("SCRAM-SHA-256-PLUS", otherSession, relayed), GSASL_OK);
  EXPECT_FALSE(relayed.Finished());
}

INSTANTIATE_TEST_SUITE_P(Versions, BindingOnTheWire,
                         ::testing::Values(WireCase{"Tls12", TLS1_2_VERSION, "tls-unique"},
                                           WireCase{"Tls13", TLS1_3_VERSION, "tls-exporter"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
