/*
 * Logs in with "jabber:iq:auth" in two rounds: a get request asks which fields the server accepts,
 * then a set request carries the credentials. TAuthConnectStep either hands over to the
 * connection's modern login or gathers auth methods and tries the strongest one. Each method
 * reports back through OnComplete. Only jcsAuthNotSupported makes the step drop that method and
 * try the next; any other status ends the step. The step registers as the method's callback before
 * Authenticate, and Report releases that callback after one report.
 */
#include "Auth.h"

#include <openssl/evp.h>

#include <algorithm>

#include "NameSpaceConsts.h"

namespace stanzer {

namespace {

StanzerConnection& RequireConnection(const StanzerLinkPtr& link) {
  // The link can outlive its connection, so every use checks it first.
  if (!link || !link->stanzer) throw kapi::Error("The connection of this login no longer exists");
  return *link->stanzer;
}

}  // namespace

std::u16string AuthDigest(std::u16string_view streamID, std::u16string_view password) {
  // Stream id and password are joined as UTF-8 before hashing.
  const std::string input = kapi::Utf16ToUtf8(streamID) + kapi::Utf16ToUtf8(password);
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), hash, &length, EVP_sha1(), nullptr) != 1)
    throw kapi::Error("SHA-1 is not available");
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string digest;
  // Two digits per byte, high nibble first: 0x3C gives "3c". SHA-1's 20 bytes give 40 digits.
  for (unsigned int i = 0; i < length; ++i) {
    digest += kHex[hash[i] >> 4];
    digest += kHex[hash[i] & 0x0F];
  }
  return digest;
}

// ---------------------------------------------------------------------------------------------
// TJabberAuthRequest

TJabberAuthRequest::TJabberAuthRequest() { nameSpace_ = XMLNS_AUTH; }

HRESULT TJabberAuthRequest::BuildXML() {
  return kapi::Guard([&] {
    BuildIQ();
    auto* query = Query();
    // An empty username is left out.
    if (!username.empty()) AddChild(query, u"username", username);
    // The get request carries the username only; the other fields belong to the set request.
    if (packetType_ == pktGet) return;
    if (useDigest)
      AddChild(query, u"digest", AuthDigest(streamID, password));
    else
      AddChild(query, u"password", password);
    // The resource element is always sent in the set request, even when it is empty.
    AddChild(query, u"resource", resource);
  });
}

HRESULT TJabberAuthRequest::InterpretXML() {
  return kapi::Guard([&] {
    InterpretIQ();
    auto* query = Query();
    // Each flag only needs the element to be present in the server's answer; its content is not
    // read.
    useDigest = query && FirstChild(query, u"digest");
    offersPassword = query && FirstChild(query, u"password");
  });
}

// ---------------------------------------------------------------------------------------------
// Methods

TAuthMethodBase::TAuthMethodBase(StanzerLinkPtr link, std::u16string name, std::u16string id, std::int32_t strength)
    : link_(std::move(link)), name_(std::move(name)), id_(std::move(id)), strength_(strength) {}

StanzerConnection& TAuthMethodBase::Connection() const { return RequireConnection(link_); }

HRESULT TAuthMethodBase::Authenticate() {
  return kapi::Guard([&] {
    auto& connection = Connection();
    auto request = kapi::Make<TJabberAuthRequest>();
    Check(request->put_PacketType(pktGet));
    request->username = connection.AccountPart(&IJID::get_Username);
    // These copies keep the method alive while the request is pending.
    kapi::ComPtr<TAuthMethodBase> self(this);
    request->onResult = [self](TJabberAuthRequest& answer) { self->OnFieldsResult(answer); };
    request->onError = [self](TJabberAuthRequest&, std::int32_t, const std::u16string&) { self->OnFieldsError(); };
    connection.SendPacketInternal(request.Get());
  });
}

void TAuthMethodBase::SendCredentials(bool digest) {
  auto& connection = Connection();
  auto request = kapi::Make<TJabberAuthRequest>();
  Check(request->put_PacketType(pktSet));
  request->useDigest = digest;
  // The digest hashes the stream id together with the password, so the id travels with the
  // request.
  request->streamID = connection.StreamIDText();
  request->username = connection.AccountPart(&IJID::get_Username);
  request->resource = connection.AccountPart(&IJID::get_Resource);
  request->password = connection.PasswordText();
  kapi::ComPtr<TAuthMethodBase> self(this);
  request->onResult = [self](TJabberAuthRequest&) { self->Report(jcsOK); };
  // Any error answer to the credentials is reported as a bad password.
  request->onError = [self](TJabberAuthRequest&, std::int32_t, const std::u16string&) {
    self->Report(jcsAuthBadPassword);
  };
  connection.SendPacketInternal(request.Get());
}

void TAuthMethodBase::Report(JCStatus status) {
  // The callback is dropped with the report: it is set again before every run, and holding it
  // would tie the step and the method to each other for ever.
  if (auto callback = std::exchange(callback_, nullptr)) Check(callback->OnComplete(this, status));
}

HRESULT TAuthMethodBase::get_Name(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(name_, value); });
}
HRESULT TAuthMethodBase::get_ID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(id_, value); });
}
HRESULT TAuthMethodBase::get_Strength(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(strength_, value); });
}
HRESULT TAuthMethodBase::get_Callback(IJCAuthMethodCallback** value) {
  return kapi::Guard([&] { kapi::Return(callback_, value); });
}
HRESULT TAuthMethodBase::put_Callback(IJCAuthMethodCallback* value) {
  return kapi::Guard([&] { callback_ = value; });
}

TDigestAuthMethod::TDigestAuthMethod(StanzerLinkPtr link)
    : TAuthMethodBase(std::move(link), u"Digest", u"Kestrum.Jabber.Auth.Digest", 10) {}

// A server that does not list the digest field rejects this method, which lets the step fall back
// to a weaker one.
void TDigestAuthMethod::OnFieldsResult(TJabberAuthRequest& answer) {
  if (!answer.useDigest) {
    Report(jcsAuthNotSupported);
    return;
  }
  SendCredentials(true);
}

TPlainTextAuthMethod::TPlainTextAuthMethod(StanzerLinkPtr link)
    : TAuthMethodBase(std::move(link), u"Plain Text", u"Kestrum.Jabber.Auth.PlainText", 0) {}

void TPlainTextAuthMethod::OnFieldsResult(TJabberAuthRequest& answer) {
  if (!answer.offersPassword) {
    Report(jcsAuthNotSupported);
    return;
  }
  SendCredentials(false);
}

// ---------------------------------------------------------------------------------------------
// TAuthConnectStep

TAuthConnectStep::TAuthConnectStep(StanzerLinkPtr link)
    : ConnectStepImpl(STEP_ID_AUTH, false), link_(std::move(link)) {}

HRESULT TAuthConnectStep::OnExecute() {
  return kapi::Guard([&] {
    auto& connection = RequireConnection(link_);
    // Cleared so that a second run does not reuse candidates from an earlier one.
    candidates_.clear();
    switch (connection.ChooseLogin()) {
      case StanzerConnection::LoginPath::None:
        Complete(jcsAuthNoMethods);
        return;
      case StanzerConnection::LoginPath::Modern: {
        kapi::ComPtr<TAuthConnectStep> self(this);
        // The modern login completes the step through this callback; no auth method is involved.
        connection.StartModernLogin([self](JCStatus status) { self->Complete(status); });
        return;
      }
      case StanzerConnection::LoginPath::Legacy:
        break;
    }
    // With UseWeakAuthMethods on, only methods of some strength qualify.
    const bool strongOnly = connection.WeakAuthMethodsOnly();
    for (const auto& method : connection.AuthMethodList())
      if (!strongOnly || ReadValue(method.Get(), &IJCAuthMethod::get_Strength) > 0) candidates_.push_back(method);
    TryNextMethod();
  });
}

void TAuthConnectStep::TryNextMethod() {
  if (candidates_.empty()) {
    Complete(jcsAuthNoMethods);
    return;
  }
  // Picks the highest strength, and the strict > keeps the earliest method on a tie. With digest
  // (10) and plain text (0), digest goes first; if it reports jcsAuthNotSupported, plain text is
  // next, and an empty list ends with jcsAuthNoMethods.
  auto best = candidates_.begin();
  std::int32_t bestStrength = ReadValue(best->Get(), &IJCAuthMethod::get_Strength);
  for (auto it = std::next(candidates_.begin()); it != candidates_.end(); ++it) {
    const auto strength = ReadValue(it->Get(), &IJCAuthMethod::get_Strength);
    if (strength > bestStrength) {
      best = it;
      bestStrength = strength;
    }
  }
  auto method = *best;
  // Set before Authenticate so that the method's report reaches OnComplete.
  Check(method->put_Callback(this));
  Check(method->Authenticate());
}

HRESULT TAuthConnectStep::OnComplete(IJCAuthMethod* sender, JCStatus status) {
  return kapi::Guard([&] {
    if (status == jcsAuthNotSupported) {
      // Compared by object identity, not by pointer value, so the sender is found however it was
      // passed.
      auto it = std::find_if(candidates_.begin(), candidates_.end(),
                             [&](const auto& method) { return kapi::SameObject(method.Get(), sender); });
      if (it != candidates_.end()) candidates_.erase(it);
      TryNextMethod();
      return;
    }
    // Success, a bad username or a bad password ends the step without trying weaker methods.
    candidates_.clear();
    Complete(status);
  });
}

}  // namespace stanzer
