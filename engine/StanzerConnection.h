// What the roster, the login steps, the agents request and the handlers ask of the connection
// they belong to. They see only this, not the connection object, so that they build and change
// apart from it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Kestrum_TLB.h"
#include "SenderCheck.h"
#include "kapi/ComPtr.h"

namespace stanzer {

class StanzerConnection {
 public:
  // --- sending ---
  virtual void SendText(std::u16string_view data) = 0;
  // Numbers the packet when it has no ID yet, and keeps a get or set for its answer.
  virtual void SendPacketInternal(IJabberPacket* packet) = 0;
  virtual void NotifyRosterItem(IJabberRosterItem* item) = 0;
  // The connection as its clients see it.
  virtual IStanzer* AsStanzer() = 0;

  // --- who speaks for whom ---
  virtual AccountAddresses OwnAddresses() const = 0;
  // True while the handlers see packet and it is the answer to a request of ours in that
  // namespace (an answer from the entity the request went to).
  virtual bool IsAnswerTo(IJabberPacket* packet, std::u16string_view nameSpace) const = 0;
  // True when handler is the answer's last reader: the answer is to a request of ours in that
  // namespace, the request has let go of it, and no other handler of the namespace, on the
  // connection or on its service objects, is there to see it. The handler may then take the
  // answer's elements apart as it reads them.
  virtual bool IsLastReaderOfAnswer(IJabberPacket* packet, std::u16string_view nameSpace,
                                    const INSHandler* handler) const = 0;
  // Replies to a received get or set: an empty result, or the error that says nobody here
  // serves it.
  virtual void ReplyResult(IJabberPacket* query) = 0;
  virtual void ReplyServiceUnavailable(IJabberPacket* query) = 0;

  // --- logging in ---
  // The account JID's parts, unescaped.
  virtual std::u16string AccountPart(HRESULT (IJID::*getter)(BSTR*)) const = 0;
  virtual const std::u16string& PasswordText() const = 0;
  virtual const std::u16string& StreamIDText() const = 0;
  virtual bool WeakAuthMethodsOnly() const = 0;
  virtual const std::vector<kapi::ComPtr<IJCAuthMethod>>& AuthMethodList() const = 0;

  enum class LoginPath { Modern, Legacy, None };
  using LoginDone = std::function<void(JCStatus)>;
  // What the authentication step runs: SASL when the stream is versioned and offers it (and
  // the settings allow it), jabber:iq:auth otherwise; None when the settings rule both out.
  virtual LoginPath ChooseLogin() const = 0;
  virtual void StartModernLogin(LoginDone done) = 0;
  // After SASL: the stream starts afresh on the same connection, with a new header.
  virtual void RestartStream() = 0;
  virtual void SetBoundJID(std::u16string_view jid) = 0;
  // The server broke the protocol: the connection ends with a stream error status.
  virtual void ProtocolFailure(const std::string& reason) = 0;

 protected:
  ~StanzerConnection() = default;
};

}  // namespace stanzer
