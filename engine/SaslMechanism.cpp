#include "SaslMechanism.h"

#include <gsasl.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace stanzer {

SaslChoice ChooseSaslMechanism(const std::vector<std::string>& offered, const SaslChoiceRules& rules) {
  static constexpr std::array<const char*, 3> kPreferred = {"SCRAM-SHA-256", "SCRAM-SHA-1", "PLAIN"};
  const auto isOffered = [&](const std::string& name) {
    return std::find(offered.begin(), offered.end(), name) != offered.end();
  };
  for (const char* name : kPreferred) {
    if (!isOffered(name)) continue;
    if (std::string_view(name) != "PLAIN") return {name, {}};
    if (rules.strongOnly) return {{}, "the server offers only PLAIN, which the settings exclude"};
    if (!rules.encrypted && !rules.allowPlainInClear)
      return {{}, "the server offers only PLAIN on a stream without TLS: the password would be sent in the clear"};
    return {name, {}};
  }
  std::string list;
  for (const auto& name : offered) list += (list.empty() ? "" : " ") + name;
  return {{}, "none of the server's mechanisms is supported (" + list + ")"};
}

SaslExchange::SaslExchange(const std::string& mechanism, const Credentials& credentials) {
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
}

SaslExchange::~SaslExchange() {
  if (session_) gsasl_finish(session_);
  if (context_) gsasl_done(context_);
}

std::string SaslExchange::Run(const char* input) {
  if (finished_) throw std::runtime_error("the server sent more after the exchange was complete");
  char* output = nullptr;
  const int rc = gsasl_step64(session_, input, &output);
  std::string result = output ? output : "";
  gsasl_free(output);
  if (rc == GSASL_OK)
    finished_ = true;
  else if (rc != GSASL_NEEDS_MORE)
    throw std::runtime_error(std::string("SASL: ") + gsasl_strerror(rc));
  return result;
}

std::string SaslExchange::Start() { return Run(nullptr); }

std::string SaslExchange::Answer(const std::string& challenge) { return Run(challenge.c_str()); }

}  // namespace stanzer
