// SASL through GNU SASL: choosing the mechanism and running its exchange, in base64 as the
// stream carries it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ChannelBinding.h"

typedef struct Gsasl Gsasl;
typedef struct Gsasl_session Gsasl_session;

namespace stanzer {

struct SaslChoiceRules {
  bool encrypted = false;          // the stream is under TLS
  bool allowPlainInClear = false;  // PLAIN also without TLS
  bool strongOnly = false;         // PLAIN never (UseWeakAuthMethods)
  // What the TLS session can bind to, the preferred first; empty without TLS.
  std::vector<net::ChannelBinding> bindings;
  // The binding types the server advertises with its features; none: it does not say, and
  // only tls-unique, SCRAM's default, can be assumed.
  std::optional<std::vector<std::string>> serverBindingTypes;
};

struct SaslChoice {
  std::string mechanism;                       // empty: none can be used
  std::optional<net::ChannelBinding> binding;  // set with a -PLUS mechanism
  std::string reason;                          // why none, for the log
};

// The strongest of SCRAM-SHA-256-PLUS, SCRAM-SHA-1-PLUS, SCRAM-SHA-256, SCRAM-SHA-1 and PLAIN
// among offered, as the rules allow; -PLUS only with a binding of a type the server accepts.
SaslChoice ChooseSaslMechanism(const std::vector<std::string>& offered, const SaslChoiceRules& rules);

class SaslExchange {
 public:
  struct Credentials {
    std::string username, password, domain;
  };
  enum class Step { NeedsMore, Done };

  // Throws std::runtime_error when GNU SASL cannot start the mechanism. binding is for -PLUS
  // mechanisms only: GNU SASL refuses binding data with any other.
  SaslExchange(const std::string& mechanism, const Credentials& credentials,
               const std::optional<net::ChannelBinding>& binding = {});
  ~SaslExchange();
  SaslExchange(const SaslExchange&) = delete;
  SaslExchange& operator=(const SaslExchange&) = delete;

  // The client's first message (base64; empty when there is none). Then the server's
  // challenges, each answered. Throws std::runtime_error on a malformed or false challenge
  // (a SCRAM server that cannot prove it knows the password among them).
  std::string Start();
  std::string Answer(const std::string& challenge);
  // True once the exchange has come to its end on our side (the server is verified).
  bool Finished() const { return finished_; }

 private:
  std::string Run(const char* input);

  Gsasl* context_ = nullptr;
  Gsasl_session* session_ = nullptr;
  bool finished_ = false;
};

}  // namespace stanzer
