/*
 * Picks a SASL mechanism from the server's list and drives its exchange through GNU SASL.
 * ChooseSaslMechanism tries the channel-binding -PLUS variants first when TLS offers a binding the
 * server takes, then a fixed order down to PLAIN, and puts the reason for a refusal in reason.
 * SaslExchange opens a GNU SASL context and client session in its constructor and loads
 * credentials and any binding before the first step. Run then passes base64 messages through
 * gsasl_step64 until GNU SASL reports the end; Start comes first, then Answer once per challenge.
 */
#include "SaslMechanism.h"

#include <gsasl.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace stanzer {

namespace {

// Maps a binding type name to the GNU SASL property that carries its data; any other type yields
// nothing, which makes the constructor refuse the binding.
std::optional<Gsasl_property> BindingProperty(const std::string& type) {
  if (type == "tls-exporter") return GSASL_CB_TLS_EXPORTER;
  if (type == "tls-unique") return GSASL_CB_TLS_UNIQUE;
  return std::nullopt;
}

}  // namespace

SaslChoice ChooseSaslMechanism(const std::vector<std::string>& offered, const SaslChoiceRules& rules) {
  // The order once -PLUS is ruled out; PLAIN is last, so it is reached only when neither SCRAM
  // variant is offered.
  static constexpr std::array<const char*, 3> kPreferred = {"SCRAM-SHA-256", "SCRAM-SHA-1", "PLAIN"};
  const auto isOffered = [&](const std::string& name) {
    return std::find(offered.begin(), offered.end(), name) != offered.end();
  };
  const auto accepted = [&](const std::string& type) {
    // With no list from the server only tls-unique is assumed, so a session that can bind only
    // with tls-exporter gets no -PLUS mechanism.
    if (!rules.serverBindingTypes) return type == "tls-unique";
    const auto& types = *rules.serverBindingTypes;
    return std::find(types.begin(), types.end(), type) != types.end();
  };
  if (rules.encrypted) {
    // The first binding in the rules' order that the server accepts wins: with tls-exporter then
    // tls-unique and no server list, tls-unique is used.
    const auto binding = std::find_if(rules.bindings.begin(), rules.bindings.end(),
                                      [&](const net::ChannelBinding& candidate) { return accepted(candidate.type); });
    if (binding != rules.bindings.end()) {
      for (const char* name : {"SCRAM-SHA-256-PLUS", "SCRAM-SHA-1-PLUS"})
        if (isOffered(name)) return {name, *binding, {}};
    }
  }
  // Without a binding the GS2 header says "n". RFC 5802 asks for "y" where we could bind but
  // the server offers no -PLUS, but GNU SASL (2.2) fails the exchange when given binding data
  // for a mechanism without -PLUS, so that hint cannot be sent.
  for (const char* name : kPreferred) {
    if (!isOffered(name)) continue;
    if (std::string_view(name) != "PLAIN") return {name, {}, {}};
    // strongOnly refuses PLAIN even under TLS; without TLS, PLAIN also needs allowPlainInClear.
    if (rules.strongOnly) return {{}, {}, "the server offers only PLAIN, which the settings exclude"};
    if (!rules.encrypted && !rules.allowPlainInClear)
      return {{}, {}, "the server offers only PLAIN on a stream without TLS: the password would be sent in the clear"};
    return {name, {}, {}};
  }
  std::string list;
  // Names are joined by single spaces; an empty offer gives "()".
  for (const auto& name : offered) list += (list.empty() ? "" : " ") + name;
  return {{}, {}, "none of the server's mechanisms is supported (" + list + ")"};
}

SaslExchange::SaslExchange(const std::string& mechanism, const Credentials& credentials,
                           const std::optional<net::ChannelBinding>& binding) {
  // Each failure path frees what was already made, since no destructor runs for a constructor that
  // throws.
  if (gsasl_init(&context_) != GSASL_OK) throw std::runtime_error("GNU SASL cannot start");
  int rc = gsasl_client_start(context_, mechanism.c_str(), &session_);
  if (rc != GSASL_OK) {
    gsasl_done(context_);
    throw std::runtime_error("GNU SASL cannot run " + mechanism + ": " + gsasl_strerror(rc));
  }
  gsasl_property_set(session_, GSASL_AUTHID, credentials.username.c_str());
  gsasl_property_set(session_, GSASL_PASSWORD, credentials.password.c_str());
  gsasl_property_set(session_, GSASL_SERVICE, "xmpp");
  gsasl_property_set(session_, GSASL_HOSTNAME, credentials.domain.c_str());
  if (binding) {
    // GNU SASL reads the binding when the exchange starts, so it goes in now.
    const auto property = BindingProperty(binding->type);
    char* encoded = nullptr;
    // The binding data is handed over base64-encoded; an unknown type or a failed encoding ends
    // both session and context before throwing.
    if (!property || gsasl_base64_to(binding->data.data(), binding->data.size(), &encoded, nullptr) != GSASL_OK) {
      gsasl_finish(session_);
      gsasl_done(context_);
      throw std::runtime_error("GNU SASL cannot bind to " + binding->type);
    }
    gsasl_property_set(session_, *property, encoded);
    gsasl_free(encoded);
  }
}

SaslExchange::~SaslExchange() {
  if (session_) gsasl_finish(session_);
  if (context_) gsasl_done(context_);
}

std::string SaslExchange::Run(const char* input) {
  // Once GNU SASL has reported the end, more server data is an error rather than being fed to a
  // finished session.
  if (finished_) throw std::runtime_error("the server sent more after the exchange was complete");
  char* output = nullptr;
  // gsasl_step64 decodes the base64 input and encodes its reply; a null input, as Start passes,
  // asks for the client's first message.
  const int rc = gsasl_step64(session_, input, &output);
  // The reply is copied before gsasl_free, and a missing reply becomes an empty string.
  std::string result = output ? output : "";
  gsasl_free(output);
  // GSASL_OK marks the end; GSASL_NEEDS_MORE waits for another challenge; any other code throws
  // with GNU SASL's message.
  if (rc == GSASL_OK)
    finished_ = true;
  else if (rc != GSASL_NEEDS_MORE)
    throw std::runtime_error(std::string("SASL: ") + gsasl_strerror(rc));
  return result;
}

std::string SaslExchange::Start() { return Run(nullptr); }

std::string SaslExchange::Answer(const std::string& challenge) { return Run(challenge.c_str()); }

}  // namespace stanzer
