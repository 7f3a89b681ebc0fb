#include "ChannelBinding.h"

#include <openssl/ssl.h>

#include <array>

namespace stanzer::net {

std::vector<ChannelBinding> ChannelBindingsOf(SSL* ssl) {
  if (!ssl || !SSL_is_init_finished(ssl)) return {};
  if (SSL_version(ssl) >= TLS1_3_VERSION) {
    static constexpr char kLabel[] = "EXPORTER-Channel-Binding";
    std::array<unsigned char, 32> key{};
    if (SSL_export_keying_material(ssl, key.data(), key.size(), kLabel, sizeof kLabel - 1, nullptr, 0, 0) != 1)
      return {};
    return {{"tls-exporter", std::string(reinterpret_cast<const char*>(key.data()), key.size())}};
  }
  // The first Finished message of the latest handshake: the client's in a full handshake, the
  // server's when the session was resumed.
  const bool clientSentFirst = SSL_session_reused(ssl) == 0;
  const bool ownFirst = (SSL_is_server(ssl) != 0) != clientSentFirst;
  std::array<unsigned char, EVP_MAX_MD_SIZE> finished{};
  const std::size_t size = ownFirst ? SSL_get_finished(ssl, finished.data(), finished.size())
                                    : SSL_get_peer_finished(ssl, finished.data(), finished.size());
  if (size == 0 || size > finished.size()) return {};
  return {{"tls-unique", std::string(reinterpret_cast<const char*>(finished.data()), size)}};
}

}  // namespace stanzer::net
