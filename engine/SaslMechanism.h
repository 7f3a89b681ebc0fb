// SASL through GNU SASL: choosing the mechanism and running its exchange, in base64 as the
// stream carries it.
#pragma once

#include <memory>
#include <string>
#include <vector>

typedef struct Gsasl Gsasl;
typedef struct Gsasl_session Gsasl_session;

namespace stanzer {

struct SaslChoiceRules {
  bool encrypted = false;          // the stream is under TLS
  bool allowPlainInClear = false;  // PLAIN also without TLS
  bool strongOnly = false;         // PLAIN never (UseWeakAuthMethods)
};

struct SaslChoice {
  std::string mechanism;  // empty: none can be used
  std::string reason;     // why none, for the log
};

// The strongest of SCRAM-SHA-256, SCRAM-SHA-1 and PLAIN among offered, as the rules allow.
SaslChoice ChooseSaslMechanism(const std::vector<std::string>& offered, const SaslChoiceRules& rules);

class SaslExchange {
 public:
  struct Credentials {
    std::string username, password, domain;
  };
  enum class Step { NeedsMore, Done };

  // Throws std::runtime_error when GNU SASL cannot start the mechanism.
  SaslExchange(const std::string& mechanism, const Credentials& credentials);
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
