// TStanzer, the connection object: state, packet numbering, sending, the notifier lists, the
// connect procedure and the routing of received text. The socket is read by a TConnThread,
// which posts what happens to the connection's event window.
#pragma once

#include <QTimer>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "EventWindow.h"
#include "JabberObject.h"
#include "KeepAlive.h"
#include "ModernLogin.h"
#include "Roster.h"
#include "SenderCheck.h"
#include "StanzerLink.h"
#include "StreamLimits.h"
#include "StreamReader.h"

namespace stanzer {

class TConnThread;

class TStanzer : public JabberObjectImpl<
                     kapi::Object<IStanzer, IJCProxySupport, IJCSSLSupport, IJCTrustSupport, IJCLimitSupport,
                                  IJCLoginSupport, IJCResolverSupport, IJCDebugSupport, IJCConnectStepCallback>>,
                 public StanzerConnection {
 public:
  TStanzer();
  ~TStanzer() override;

  // --- engine-side entry points ---
  // How received stanzas are routed: all at once, or in slices of about kSliceMs with the
  // event loop running in between.
  enum class Pace { Whole, Sliced };
  static constexpr int kSliceMs = 50;
  static constexpr int kStanzasPerBatch = 16;
  // Text of stanzas this long is let go of as soon as it is copied for the parser.
  static constexpr std::size_t kLargeText = 1 << 20;
  // A chunk of server text, on the owner thread (the data event, or DebugData).
  void ReceiveChunk(const std::u16string& chunk, Pace pace = Pace::Whole);
  // Hands text over to the owner thread as if the server had sent it.
  void PostChunk(std::u16string chunk) { window_->PostData(0, std::move(chunk)); }
  std::u16string NextPacketID();
  // Drops the answer of an answered request of ours that nobody else holds.
  void ForgetAnswerIfUnheld(IJabberPacket* request);
  TJabberRoster& RosterObject() { return *roster_; }

  // StanzerConnection
  void SendText(std::u16string_view data) override;
  void SendPacketInternal(IJabberPacket* packet) override;
  void NotifyRosterItem(IJabberRosterItem* item) override;
  IStanzer* AsStanzer() override { return this; }
  AccountAddresses OwnAddresses() const override;
  bool IsAnswerTo(IJabberPacket* packet, std::u16string_view nameSpace) const override;
  bool IsLastReaderOfAnswer(IJabberPacket* packet, std::u16string_view nameSpace,
                            const INSHandler* handler) const override;
  void ReplyResult(IJabberPacket* query) override;
  void ReplyServiceUnavailable(IJabberPacket* query) override;
  std::u16string AccountPart(HRESULT (IJID::*getter)(BSTR*)) const override;
  const std::u16string& PasswordText() const override { return password_; }
  const std::u16string& StreamIDText() const override { return streamID_; }
  bool WeakAuthMethodsOnly() const override { return useWeakAuthMethods_; }
  const std::vector<kapi::ComPtr<IJCAuthMethod>>& AuthMethodList() const override { return authMethods_; }
  LoginPath ChooseLogin() const override;
  void StartModernLogin(LoginDone done) override;
  void RestartStream() override;
  void SetBoundJID(std::u16string_view jid) override;
  void ProtocolFailure(const std::string& reason) override;

  // IStanzer
  HRESULT get_Roster(IJabberRoster** value) override;
  HRESULT get_Server(IJabberObject** value) override;
  HRESULT get_Connected(VARIANT_BOOL* value) override;
  HRESULT get_IDPrefix(BSTR* value) override;
  HRESULT put_IDPrefix(BSTR value) override;
  HRESULT get_Port(std::int32_t* value) override;
  HRESULT put_Port(std::int32_t value) override;
  HRESULT get_LocalIP(BSTR* value) override;
  HRESULT GetNextPacketID(BSTR* result) override;
  HRESULT CreateNewAccount() override;
  HRESULT SendData(BSTR data) override;
  HRESULT SendPacket(IJabberPacket* packet) override;
  HRESULT CancelRequest(IJabberPacket* packet) override;
  HRESULT Connect() override;
  HRESULT Disconnect() override;
  HRESULT RegisterNotifier(IUnknown* notifier) override;
  HRESULT RegisterConnectStep(IJCConnectStep* connectStep) override;
  HRESULT get_Notifiers(std::int32_t index, IUnknown** value) override;
  HRESULT get_NotifierCount(std::int32_t* value) override;
  HRESULT get_UseWeakAuthMethods(VARIANT_BOOL* value) override;
  HRESULT put_UseWeakAuthMethods(VARIANT_BOOL value) override;
  HRESULT RegisterAuthMethod(IJCAuthMethod* authMethod) override;
  HRESULT get_AuthMethods(std::int32_t index, IJCAuthMethod** value) override;
  HRESULT get_AuthMethodCount(std::int32_t* value) override;
  HRESULT get_Password(BSTR* value) override;
  HRESULT put_Password(BSTR value) override;
  HRESULT get_StreamID(BSTR* value) override;
  HRESULT GetServerServices() override;
  HRESULT DoConnectProcedure() override;
  HRESULT RemoveNotifier(IUnknown* notifier) override;
  HRESULT GetServicesConnectStep(IJCConnectStep** result) override;
  HRESULT GetRosterConnectStep(IJCConnectStep** result) override;
  HRESULT ForceDisconnect() override;

  // IJCProxySupport
  HRESULT get_ProxyServer(BSTR* value) override;
  HRESULT put_ProxyServer(BSTR value) override;
  HRESULT get_ProxyPort(std::int32_t* value) override;
  HRESULT put_ProxyPort(std::int32_t value) override;
  HRESULT get_ProxyUsername(BSTR* value) override;
  HRESULT put_ProxyUsername(BSTR value) override;
  HRESULT get_ProxyPassword(BSTR* value) override;
  HRESULT put_ProxyPassword(BSTR value) override;
  HRESULT get_ProxyType(ProxyType* value) override;
  HRESULT put_ProxyType(ProxyType value) override;
  HRESULT get_EnableProxy(VARIANT_BOOL* value) override;
  HRESULT put_EnableProxy(VARIANT_BOOL value) override;

  // IJCSSLSupport
  HRESULT get_EnableSSL(VARIANT_BOOL* value) override;
  HRESULT put_EnableSSL(VARIANT_BOOL value) override;
  HRESULT get_Encrypted(VARIANT_BOOL* value) override;

  // IJCTrustSupport
  HRESULT get_ExtraCAFile(BSTR* value) override;
  HRESULT put_ExtraCAFile(BSTR value) override;

  // IJCLimitSupport
  HRESULT get_MaxStanzaSize(std::int32_t* value) override;
  HRESULT put_MaxStanzaSize(std::int32_t value) override;
  HRESULT get_MaxStanzaDepth(std::int32_t* value) override;
  HRESULT put_MaxStanzaDepth(std::int32_t value) override;
  HRESULT get_MaxAttributeSize(std::int32_t* value) override;
  HRESULT put_MaxAttributeSize(std::int32_t value) override;
  HRESULT get_PhaseTimeout(std::int32_t* value) override;
  HRESULT put_PhaseTimeout(std::int32_t value) override;
  HRESULT get_PingInterval(std::int32_t* value) override;
  HRESULT put_PingInterval(std::int32_t value) override;
  HRESULT get_PingTimeout(std::int32_t* value) override;
  HRESULT put_PingTimeout(std::int32_t value) override;
  HRESULT get_MaxSendQueue(std::int32_t* value) override;
  HRESULT put_MaxSendQueue(std::int32_t value) override;
  HRESULT get_SendTimeout(std::int32_t* value) override;
  HRESULT put_SendTimeout(std::int32_t value) override;

  // IJCLoginSupport
  HRESULT get_LoginMethod(JCLoginMethod* value) override;
  HRESULT put_LoginMethod(JCLoginMethod value) override;
  HRESULT get_AllowPlainInClear(VARIANT_BOOL* value) override;
  HRESULT put_AllowPlainInClear(VARIANT_BOOL value) override;
  HRESULT get_ServerHost(BSTR* value) override;
  HRESULT put_ServerHost(BSTR value) override;

  // IJCResolverSupport
  HRESULT get_DnsServer(BSTR* value) override;
  HRESULT put_DnsServer(BSTR value) override;

  // IJCDebugSupport
  HRESULT DebugData(BSTR data) override;
  HRESULT DebugFile(BSTR fileName) override;

  // IJCConnectStepCallback
  HRESULT OnComplete(IJCConnectStep* sender, JCStatus status) override;

 private:
  void Reset();
  void ProcessBuffer(Pace pace);
  // Routes the rest of a sliced burst once the event loop has had its turn.
  void ContinueLater();
  // Parses complete top-level elements and routes them in order, until the stream is reset.
  void DispatchStanzas(std::u16string_view text, const std::vector<std::size_t>& cuts);
  // Routes one element; a failure costs only this element.
  void DispatchStanza(IXMLElement* element);
  // Ends the stream after the server broke it: sends farewell, reports status and reason.
  void EndStream(JCStatus status, std::u16string_view farewell, const std::string& reason);
  // While a stream header is awaited: takes it from text and returns what follows it (empty
  // while the header is still incomplete).
  std::u16string TakeStreamOpening(const std::u16string& text);
  // A top-level element that is no stanza: features, SASL. False when it is unknown.
  bool HandleStreamElement(IXMLElement* element, const std::u16string& name);
  void Dispatch(IXMLElement* element, const std::u16string& name);
  void AnswerRequest(IJabberPacket* answer, IXMLElement* element, JabberPacketType type);
  bool AcceptsAnswer(IJabberPacket* request, IJabberPacket* answer) const;
  // A get or set nobody on the connection takes is refused, as the protocol wants an answer.
  void RefuseIfUnhandled(TJabberIQ* iq);
  void UpdateRosterPresence(IJabberPresence* presence);
  void RunNextStep();
  void HandleConnected(std::uint64_t reader, const std::u16string& streamID);
  void HandleData(std::uint64_t reader, const std::u16string& text);
  void HandleError(std::uint64_t reader, JCStatus status, const std::string& reason);
  // The connection is given up: the reason is logged, the notifiers get OnError, and the
  // connection is closed and reset.
  void Fail(JCStatus status, const std::string& reason);
  void SendPing();
  void DisconnectNow();
  void StartReader();
  enum class ReaderEnd {
    Orderly,        // what was sent is written out, then the disconnected event
    LastWordsOnly,  // what was sent is written out, no event
    Abandoned,      // closed at once, no event
  };
  void EndReader(ReaderEnd how);
  bool IsConnected() const;

  template <class I, class F>
  void Notify(F&& call);

  StanzerLinkPtr link_;
  std::unique_ptr<StanzerEventWindow> window_;
  std::unique_ptr<TConnThread> reader_;
  std::uint64_t readerNumber_ = 0;  // of the current reader; 0 when there is none
  std::uint64_t lastReaderNumber_ = 0;

  std::int32_t port_ = 0;
  std::u16string password_, idPrefix_, streamID_;
  std::int32_t packetCounter_ = 0;
  bool useWeakAuthMethods_ = false;
  bool enableSSL_ = false;
  std::u16string extraCAFile_;
  StreamLimits limits_;
  bool enableProxy_ = false;
  ProxyType proxyType_ = proxySocks4;
  std::u16string proxyServer_, proxyUsername_, proxyPassword_;
  std::int32_t proxyPort_ = 0;
  bool proxyAuthentication_ = false;  // user name and password, else none

  std::vector<kapi::ComPtr<IJCConnectStep>> connectSteps_;
  std::size_t stepIndex_ = 0;
  // A login step on a real connection that gets no answer in time ends the connection.
  QTimer stepTimer_;
  std::u16string runningStep_;
  KeepAlive keepAlive_;
  std::vector<kapi::ComPtr<IJCAuthMethod>> authMethods_;
  std::vector<kapi::ComPtr<IUnknown>> notifiers_;

  std::vector<kapi::ComPtr<IJabberPacket>> pending_;
  std::unordered_set<IJabberPacket*> answered_;
  std::vector<kapi::ComPtr<IJabberPacket>> answeredRefs_;  // keeps answered packets alive, so pointers stay unique
  // The answer being dispatched and the namespace of the request it answered.
  kapi::ComPtr<IJabberPacket> currentAnswer_;
  bool currentAnswerLetGo_ = false;  // the answered request no longer holds the answer
  std::u16string currentRequestNameSpace_;

  kapi::ComPtr<TJabberRoster> roster_;
  kapi::ComPtr<TJabberObject> server_;

  JCLoginMethod loginMethod_ = lmAutomatic;
  bool allowPlainInClear_ = false;
  std::u16string serverHost_;
  std::u16string dnsServer_;
  std::unique_ptr<ModernLogin> modernLogin_;
  kapi::ComPtr<IXMLElement> features_;  // of the stream in force
  bool streamVersioned_ = false;
  bool modernStream_ = false;  // logged in (or logging in) with SASL
  bool awaitingHeader_ = false;
  std::string headerBuffer_;

  StreamReader streamReader_{limits_};
  // Kept from batch to batch of received stanzas: the parser, its stack of open elements and
  // the list the stanzas are parsed into (made once rather than for every batch).
  struct ParseTools {
    ComPtr<IXMLParser> parser;
    ComPtr<IXMLElementList> stack, batch;
  };
  ParseTools parseTools_;
  // The text of a batch up to this long is laid out for the parser in a buffer kept for it.
  static constexpr std::size_t kBatchTextKept = std::size_t{32} * 1024;
  kapi::InBStrBuffer batchText_;
  bool processing_ = false;  // ProcessBuffer is running
  bool continuing_ = false;  // ContinueLater has scheduled the rest
};

}  // namespace stanzer
