/*
 * Carries a connection from its first stream features to a bound, logged-in session. It picks a
 * SASL mechanism, runs the exchange, restarts the stream, binds a resource and, when the server
 * requires it, opens a session. The state moves from Idle through Sasl, AwaitingFeatures, Binding
 * and Session, then back to Idle. Start must come first; OnSaslElement and OnFeatures act only in
 * the state that awaits them. Every outcome goes through Finish, which reports once to the done
 * callback; Abandon drops that callback.
 */
#include "ModernLogin.h"

#include <QtGlobal>

#include "InfoQuery.h"

namespace stanzer {

namespace {

// UTF-16 to UTF-8, for SASL content and log text.
std::string Narrow(std::u16string_view text) { return kapi::Utf16ToUtf8(text); }

// An info query whose one child is not called query (bind, session).
template <class Derived>
class ChildRequest : public RequestImpl<Derived> {
 public:
  // The request goes out as type set, with childName as its child element in nameSpace.
  ChildRequest(std::u16string_view childName, std::u16string_view nameSpace) {
    this->queryTagName_ = childName;
    this->nameSpace_ = nameSpace;
    this->packetType_ = pktSet;
  }
};

class TBindRequest : public ChildRequest<TBindRequest> {
 public:
  TBindRequest() : ChildRequest(u"bind", XMLNS_BIND) {}
  std::u16string resource;

  HRESULT BuildXML() override {
    return kapi::Guard([&] {
      BuildIQ();
      // No resource: the server picks one.
      if (!resource.empty()) AddChild(Query(), u"resource", resource);
    });
  }
};

class TSessionRequest : public ChildRequest<TSessionRequest> {
 public:
  TSessionRequest() : ChildRequest(u"session", XMLNS_SESSION) {}
};

// The defined condition of a SASL failure or stanza error, with its text when there is one.
std::string ConditionText(IXMLElement* element) {
  std::string condition, text;
  auto children = Children(element);
  for (std::int32_t i = 0; i < Count(children.Get()); ++i) {
    auto child = Item(children.Get(), i);
    const auto name = Read(child.Get(), &IXMLElement::get_Name);
    if (name == u"text")
      text = Narrow(Read(child.Get(), &IXMLElement::get_Text));
    else if (condition.empty())
      condition = Narrow(name);
  }
  if (condition.empty()) condition = "undefined-condition";
  return text.empty() ? condition : condition + " (" + text + ")";
}

// The base64 text of a SASL element. A top-level element from the parser may carry its own
// tags in its text; base64 has no markup characters, so everything inside tags is dropped,
// and white space too.
std::string SaslPayload(IXMLElement* element) {
  // For example, the text "<challenge>ab cd</challenge>" gives "abcd".
  const auto text = Narrow(Read(element, &IXMLElement::get_Text));
  std::string payload;
  bool inTag = false;
  for (const char c : text) {
    if (c == '<')
      inTag = true;
    else if (c == '>')
      inTag = false;
    else if (!inTag && c != ' ' && c != '\t' && c != '\r' && c != '\n')
      payload += c;
  }
  return payload;
}

}  // namespace

// Mechanism names in the server's order. The result is empty when features is null or has no
// mechanisms element in the SASL namespace.
std::vector<std::string> OfferedSaslMechanisms(IXMLElement* features) {
  std::vector<std::string> offered;
  if (!features) return offered;
  auto mechanisms = FirstChild(features, u"mechanisms");
  if (!mechanisms || Attribute(mechanisms.Get(), u"xmlns") != XMLNS_SASL) return offered;
  auto children = Children(mechanisms.Get());
  for (std::int32_t i = 0; i < Count(children.Get()); ++i) {
    auto child = Item(children.Get(), i);
    if (Read(child.Get(), &IXMLElement::get_Name) != u"mechanism") continue;
    offered.push_back(Narrow(Read(child.Get(), &IXMLElement::get_Text)));
  }
  return offered;
}

// nullopt means the server advertised no channel-binding list; an empty vector means it advertised
// one that names no types. ChooseSaslMechanism sees the difference through serverBindingTypes.
std::optional<std::vector<std::string>> AdvertisedChannelBindings(IXMLElement* features) {
  auto advertised = features ? FirstChild(features, u"sasl-channel-binding") : nullptr;
  if (!advertised || Attribute(advertised.Get(), u"xmlns") != XMLNS_SASL_CB) return std::nullopt;
  std::vector<std::string> types;
  auto children = Children(advertised.Get());
  for (std::int32_t i = 0; i < Count(children.Get()); ++i) {
    auto child = Item(children.Get(), i);
    if (Read(child.Get(), &IXMLElement::get_Name) != u"channel-binding") continue;
    types.push_back(Narrow(Attribute(child.Get(), u"type")));
  }
  return types;
}

void ModernLogin::Start(IXMLElement* features, const SaslChoiceRules& rules, Done done) {
  // Stored first, so that every Finish below reaches it.
  done_ = std::move(done);
  // A copy, so the caller's rules are left without the server's types.
  auto withServerTypes = rules;
  withServerTypes.serverBindingTypes = AdvertisedChannelBindings(features);
  const auto choice = ChooseSaslMechanism(OfferedSaslMechanisms(features), withServerTypes);
  if (choice.mechanism.empty()) {
    Finish(jcsAuthNoMethods, choice.reason);
    return;
  }
  try {
    // Username and server come from the account JID. A std::runtime_error from building the
    // exchange or its first message ends the login with jcsAuthNoMethods.
    exchange_ =
        std::make_unique<SaslExchange>(choice.mechanism,
                                       SaslExchange::Credentials{Narrow(connection_.AccountPart(&IJID::get_Username)),
                                                                 Narrow(connection_.PasswordText()),
                                                                 Narrow(connection_.AccountPart(&IJID::get_Server))},
                                       choice.binding);
    // Set before auth goes out, because the server's answer comes through OnSaslElement, which
    // checks this state.
    state_ = State::Sasl;
    const auto first = exchange_->Start();
    // An empty initial response is sent as "=", to tell it from none at all.
    SendSasl(u"auth", first.empty() ? "=" : first, kapi::Utf8ToUtf16(choice.mechanism));
  } catch (const std::runtime_error& error) {
    Finish(jcsAuthNoMethods, error.what());
  }
}

void ModernLogin::SendSasl(std::u16string_view name, const std::string& content, std::u16string_view mechanism) {
  std::u16string text = u"<" + std::u16string(name) + u" xmlns='" + XMLNS_SASL + u"'";
  // Without a mechanism, as for a response, the element carries no mechanism attribute.
  if (!mechanism.empty()) text += u" mechanism='" + std::u16string(mechanism) + u"'";
  text += u">" + kapi::Utf8ToUtf16(content) + u"</" + std::u16string(name) + u">";
  connection_.SendText(text);
}

void ModernLogin::OnSaslElement(IXMLElement* element) {
  // This also covers a SASL element arriving after success or after Finish.
  if (state_ != State::Sasl) {
    connection_.ProtocolFailure("the server sent a SASL element outside the SASL exchange");
    return;
  }
  const auto name = Read(element, &IXMLElement::get_Name);
  const auto content = SaslPayload(element);
  try {
    if (name == u"challenge") {
      SendSasl(u"response", exchange_->Answer(content));
    } else if (name == u"success") {
      // SCRAM's last word (the server's proof) may come with the success; without a proof
      // the server is not who it claims to be.
      if (!content.empty() && content != "=") exchange_->Answer(content);
      if (!exchange_->Finished()) throw std::runtime_error("the server reported success without proving its identity");
      exchange_.reset();
      state_ = State::AwaitingFeatures;
      // The restarted stream sends new features, which OnFeatures now acts on because of the state
      // set just above.
      connection_.RestartStream();
    } else if (name == u"failure") {
      const auto condition = ConditionText(element);
      // These conditions concern the account or its password and are reported as
      // jcsAuthBadPassword. Any other condition is reported as no usable method.
      const bool badCredentials = condition.starts_with("not-authorized") ||
                                  condition.starts_with("account-disabled") ||
                                  condition.starts_with("credentials-expired");
      Finish(badCredentials ? jcsAuthBadPassword : jcsAuthNoMethods, "the server refused the login: " + condition);
    } else {
      connection_.ProtocolFailure("unexpected SASL element <" + Narrow(name) + ">");
    }
  } catch (const std::runtime_error& error) {
    // A server that cannot prove itself, or that sends garbage, gets no further word.
    connection_.ProtocolFailure(error.what());
  }
}

void ModernLogin::OnFeatures(IXMLElement* features) {
  // Features before SASL success, or any that arrive after binding began, are ignored here.
  if (state_ != State::AwaitingFeatures) return;
  auto bind = FirstChild(features, u"bind");
  if (!bind || Attribute(bind.Get(), u"xmlns") != XMLNS_BIND) {
    Finish(jcsAuthBadUsername, "the server offers no resource binding");
    return;
  }
  // RFC 3921 servers want a session; RFC 6121 ones mark it optional or leave it out.
  auto session = FirstChild(features, u"session");
  // For example, <session xmlns=...><optional/></session> gives false, so no session request is
  // sent.
  sessionRequired_ =
      session && Attribute(session.Get(), u"xmlns") == XMLNS_SESSION && !FirstChild(session.Get(), u"optional");
  Bind();
}

void ModernLogin::Bind() {
  state_ = State::Binding;
  auto request = kapi::Make<TBindRequest>();
  request->resource = connection_.AccountPart(&IJID::get_Resource);
  request->onResult = [this](TBindRequest& answer) {
    // The bind result's jid child holds the full address. A result without a query or without a
    // jid counts as failure.
    const auto jid = answer.Query() ? ChildText(answer.Query(), u"jid") : std::u16string();
    if (jid.empty()) {
      Finish(jcsAuthBadUsername, "the server bound no address");
      return;
    }
    // The server's answer is the address in force, whatever resource was asked for.
    connection_.SetBoundJID(jid);
    if (sessionRequired_)
      StartSession();
    else
      Finish(jcsOK);
  };
  // Any error answer ends the login, with the server's condition when an error child is present.
  request->onError = [this](TBindRequest& answer, std::int32_t, const std::u16string&) {
    auto error = answer.Element() ? FirstChild(answer.Element(), u"error") : nullptr;
    Finish(jcsAuthBadUsername,
           "the server refused the resource: " + (error ? ConditionText(error.Get()) : "no reason"));
  };
  connection_.SendPacketInternal(request.Get());
}

void ModernLogin::StartSession() {
  state_ = State::Session;
  auto request = kapi::Make<TSessionRequest>();
  // Any result answer completes the login.
  request->onResult = [this](TSessionRequest&) { Finish(jcsOK); };
  request->onError = [this](TSessionRequest& answer, std::int32_t, const std::u16string&) {
    auto error = answer.Element() ? FirstChild(answer.Element(), u"error") : nullptr;
    Finish(jcsAuthBadUsername, "the server refused the session: " + (error ? ConditionText(error.Get()) : "no reason"));
  };
  connection_.SendPacketInternal(request.Get());
}

// Without done_, a later Finish reports nothing. With the state at Idle, OnSaslElement refuses and
// OnFeatures ignores whatever still arrives.
void ModernLogin::Abandon() {
  state_ = State::Idle;
  exchange_.reset();
  done_ = nullptr;
}

void ModernLogin::Finish(JCStatus status, const std::string& reason) {
  state_ = State::Idle;
  exchange_.reset();
  if (!reason.empty()) qWarning("Stanzer: login: %s", reason.c_str());
  // done_ is taken out before the call. A done callback that starts a new login, or that ends up
  // here again, is therefore not called twice for this one.
  if (auto done = std::exchange(done_, nullptr)) done(status);
}

}  // namespace stanzer
