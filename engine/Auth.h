// Logging in with "jabber:iq:auth": the request, the two built-in methods and the connect
// step that picks the strongest method the server supports, falling back to weaker ones.
#pragma once

#include <string>
#include <vector>

#include "ConnectStep.h"
#include "InfoQuery.h"
#include "StanzerLink.h"

namespace stanzer {

// The fields query (get) and the credentials (set). An answer to the fields query is read
// into the same object: useDigest and offersPassword then say what the server accepts.
class TJabberAuthRequest : public RequestImpl<TJabberAuthRequest> {
 public:
  TJabberAuthRequest();

  std::u16string streamID;
  bool useDigest = false;
  bool offersPassword = false;
  std::u16string username, password, resource;

  HRESULT BuildXML() override;
  HRESULT InterpretXML() override;
};

// The SHA-1 of the UTF-8 bytes of stream id and password, as 40 lower-case hex digits.
std::u16string AuthDigest(std::u16string_view streamID, std::u16string_view password);

class TAuthMethodBase : public kapi::Object<IJCAuthMethod> {
 public:
  TAuthMethodBase(StanzerLinkPtr link, std::u16string name, std::u16string id, std::int32_t strength);

  // Sends the fields query; the answer goes to OnFieldsResult or OnFieldsError.
  HRESULT Authenticate() override;
  HRESULT get_Name(BSTR* value) override;
  HRESULT get_ID(BSTR* value) override;
  HRESULT get_Strength(std::int32_t* value) override;
  HRESULT get_Callback(IJCAuthMethodCallback** value) override;
  HRESULT put_Callback(IJCAuthMethodCallback* value) override;

 protected:
  virtual void OnFieldsResult(TJabberAuthRequest& answer) = 0;
  virtual void OnFieldsError() { Report(jcsAuthBadUsername); }
  // The set request with the credentials: a result is success, an error a bad password.
  void SendCredentials(bool digest);
  void Report(JCStatus status);
  StanzerConnection& Connection() const;

 private:
  StanzerLinkPtr link_;
  std::u16string name_, id_;
  std::int32_t strength_;
  kapi::ComPtr<IJCAuthMethodCallback> callback_;
};

class TDigestAuthMethod : public TAuthMethodBase {
 public:
  explicit TDigestAuthMethod(StanzerLinkPtr link);

 protected:
  void OnFieldsResult(TJabberAuthRequest& answer) override;
};

class TPlainTextAuthMethod : public TAuthMethodBase {
 public:
  explicit TPlainTextAuthMethod(StanzerLinkPtr link);

 protected:
  void OnFieldsResult(TJabberAuthRequest& answer) override;
};

class TAuthConnectStep : public ConnectStepImpl<IJCAuthMethodCallback> {
 public:
  explicit TAuthConnectStep(StanzerLinkPtr link);

  HRESULT OnExecute() override;
  // IJCAuthMethodCallback
  HRESULT OnComplete(IJCAuthMethod* sender, JCStatus status) override;

 private:
  void TryNextMethod();

  StanzerLinkPtr link_;
  std::vector<kapi::ComPtr<IJCAuthMethod>> candidates_;
};

}  // namespace stanzer
