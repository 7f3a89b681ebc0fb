// Logging in on a versioned stream: SASL, the stream restart, resource binding and, where the
// server still wants it, a session. The stream features and the SASL answers reach it as the
// connection reads them; it tells the authentication step how it ended.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Interop.h"
#include "SaslMechanism.h"
#include "StanzerConnection.h"

namespace stanzer {

inline constexpr char16_t XMLNS_SASL[] = u"urn:ietf:params:xml:ns:xmpp-sasl";
inline constexpr char16_t XMLNS_BIND[] = u"urn:ietf:params:xml:ns:xmpp-bind";
inline constexpr char16_t XMLNS_SESSION[] = u"urn:ietf:params:xml:ns:xmpp-session";

inline constexpr char16_t XMLNS_SASL_CB[] = u"urn:xmpp:sasl-cb:0";

// The SASL mechanisms a stream:features element offers; empty when it offers no SASL.
std::vector<std::string> OfferedSaslMechanisms(IXMLElement* features);
// The channel-binding types the features advertise; none when they say nothing about them.
std::optional<std::vector<std::string>> AdvertisedChannelBindings(IXMLElement* features);

class ModernLogin {
 public:
  using Done = StanzerConnection::LoginDone;

  explicit ModernLogin(StanzerConnection& connection) : connection_(connection) {}

  // Starts with the features of the stream in force; done is called once, with the result.
  void Start(IXMLElement* features, const SaslChoiceRules& rules, Done done);
  // A top-level element in the SASL namespace (challenge, success, failure).
  void OnSaslElement(IXMLElement* element);
  // New stream features; they matter only after the restart that follows SASL.
  void OnFeatures(IXMLElement* features);
  bool Running() const { return static_cast<bool>(done_); }
  // The connection is gone: nothing is reported.
  void Abandon();

 private:
  enum class State { Idle, Sasl, AwaitingFeatures, Binding, Session };

  void SendSasl(std::u16string_view name, const std::string& content, std::u16string_view mechanism = {});
  void Bind();
  void StartSession();
  void Finish(JCStatus status, const std::string& reason = {});

  StanzerConnection& connection_;
  State state_ = State::Idle;
  std::unique_ptr<SaslExchange> exchange_;
  bool sessionRequired_ = false;
  Done done_;
};

}  // namespace stanzer
