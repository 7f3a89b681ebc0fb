#include "Client.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtGlobal>

#include "Agents.h"
#include "Auth.h"
#include "ConnThread.h"
#include "HandlerFailure.h"
#include "InstanceCreators.h"
#include "Message.h"
#include "NameSpaceConsts.h"
#include "Ping.h"
#include "Presence.h"
#include "StanzaError.h"
#include "TraceMask.h"
#include "kapi/XmlEscape.h"
#include "net/StreamHeader.h"

namespace stanzer {

namespace {

// A stream opening fed in as text (scripted sessions) starts with one of these.
bool StartsStreamOpening(std::u16string_view text) {
  const auto start = text.find_first_not_of(u" \t\r\n");
  if (start == std::u16string_view::npos) return false;
  text.remove_prefix(start);
  return text.starts_with(u"<?xml") || text.starts_with(u"<stream:stream");
}

std::string Narrow(std::u16string_view text) { return kapi::Utf16ToUtf8(text); }

std::uint16_t PortNumber(std::int32_t port) { return port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0; }

// Our stream error with the given condition, and our closing tag.
std::u16string StreamErrorText(std::u16string_view condition) {
  return u"<stream:error><" + std::u16string(condition) +
         u" xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error></stream:stream>";
}

}  // namespace

template <class I, class F>
void TStanzer::Notify(F&& call) {
  // A copy: a notifier may register or remove notifiers while it is called.
  const auto notifiers = notifiers_;
  for (const auto& object : notifiers)
    if (auto notifier = object.As<I>()) Check(call(notifier.Get()));
}

TStanzer::TStanzer()
    : link_(std::make_shared<StanzerLink>()),
      keepAlive_({[this] { SendPing(); },
                  [this] { Fail(jcsCommError, "the server did not answer a ping: the connection is lost"); }}) {
  stepTimer_.setSingleShot(true);
  QObject::connect(&stepTimer_, &QTimer::timeout,
                   [this] { Fail(jcsCommError, "timed out waiting for the login step " + Narrow(runningStep_)); });
  link_->stanzer = this;
  window_ = std::make_unique<StanzerEventWindow>(StanzerEventWindow::Handlers{
      [this](std::uint64_t reader, const std::u16string& id) { HandleConnected(reader, id); },
      // Only an orderly end posts this, and it is reported even after the reader is gone.
      [this](std::uint64_t reader) {
        // Stanzas still waiting from that reader come first.
        if (reader != 0 && reader == readerNumber_) ProcessBuffer(Pace::Whole);
        Notify<IJCStatusNotifier>([](IJCStatusNotifier* n) { return n->OnDisconnect(); });
      },
      [this](std::uint64_t reader, const std::u16string& text) { HandleData(reader, text); },
      [this](std::uint64_t reader, JCStatus status, const std::string& reason) { HandleError(reader, status, reason); },
  });
  // The end of the session (log-off, shutdown, the program quitting) closes the stream in order.
  if (auto* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, window_.get(), [this] { Disconnect(); });
  server_ = kapi::Make<TJabberObject>();
  modernLogin_ = std::make_unique<ModernLogin>(*this);
  Reset();
  connectSteps_.push_back(kapi::Make<TAuthConnectStep>(link_));
  authMethods_.push_back(kapi::Make<TPlainTextAuthMethod>(link_));
  authMethods_.push_back(kapi::Make<TDigestAuthMethod>(link_));
}

TStanzer::~TStanzer() {
  // The reader must be gone before the window it posts to.
  EndReader(ReaderEnd::Abandoned);
  link_->stanzer = nullptr;
}

std::u16string TStanzer::AccountPart(HRESULT (IJID::*getter)(BSTR*)) const {
  if (!jid_) return {};
  return kapi::XMLUnescape(Read(jid_.Get(), getter));
}

bool TStanzer::IsConnected() const { return reader_ && reader_->IsOpen(); }

void TStanzer::Reset() {
  packetCounter_ = 0;
  pending_.clear();
  answered_.clear();
  answeredRefs_.clear();
  roster_ = kapi::Make<TJabberRoster>(link_);
  server_->ClearObject();
  ClearObject();
  currentAnswer_ = nullptr;
  currentAnswerLetGo_ = false;
  currentRequestNameSpace_.clear();
  streamReader_.Clear();
  features_ = nullptr;
  streamVersioned_ = false;
  modernStream_ = false;
  awaitingHeader_ = false;
  headerBuffer_.clear();
  name_ = u"Kestrum Client";
  obType_ = otUser;
  subType_ = u"client";
  AddNSHandler(kapi::Make<TJabberRosterHandler>(link_, roster_));
  AddNSHandler(kapi::Make<TPingHandler>(link_));
  stepTimer_.stop();
  keepAlive_.Stop();
  modernLogin_->Abandon();
  // A step or login method still running when the connection ends never reports, so it would
  // keep its callback alive: this connection holds the steps and the methods, a running step
  // holds the connection and a running method the login step.
  for (const auto& step : connectSteps_) static_cast<void>(step->put_Callback(nullptr));
  for (const auto& method : authMethods_) static_cast<void>(method->put_Callback(nullptr));
}

std::u16string TStanzer::NextPacketID() {
  auto number = std::to_string(packetCounter_++);
  return idPrefix_ + std::u16string(number.begin(), number.end());
}

// ---------------------------------------------------------------------------------------------
// Sending

void TStanzer::SendText(std::u16string_view data) {
  // Before the first Connect the connection only reports what it would send, which is what
  // scripted sessions fed through DebugData need; after that, text goes out only while the
  // stream is open and is otherwise dropped without a word.
  if (lastReaderNumber_ != 0) {
    if (!reader_ || !reader_->Write(kapi::Utf16ToUtf8(data))) return;
  }
  // The trace is shown and logged: secrets stay out of it.
  const BStr text = MayHoldSecrets(data) ? BStr(MaskSecrets(data)) : BStr(data);
  Notify<IJCTextNotifier>([&](IJCTextNotifier* n) { return n->OnText(text.Get(), 1); });
}

void TStanzer::SendPacketInternal(IJabberPacket* packet) {
  if (!packet) throw kapi::Error("SendPacket: no packet", E_POINTER);
  if (Read(packet, &IJabberPacket::get_PacketID).empty()) Write(packet, &IJabberPacket::put_PacketID, NextPacketID());
  auto xml = ReadRef(packet, &IJabberPacket::get_XML);
  if (!xml) {
    Check(packet->BuildXML());
    xml = ReadRef(packet, &IJabberPacket::get_XML);
  }
  // Today's servers refuse type='available' (an available presence has no type); old ones
  // expect it, so it goes only to them.
  if (modernStream_ && Read(xml.Get(), &IXMLElement::get_Name) == u"presence" &&
      Attribute(xml.Get(), u"type") == u"available")
    SetAttribute(xml.Get(), u"type", u"");
  SendText(Read(xml.Get(), &IXMLElement::get_XML));
  if (kapi::QueryAs<IJabberPacketNotifier>(packet)) pending_.emplace_back(packet);
}

void TStanzer::NotifyRosterItem(IJabberRosterItem* item) {
  Notify<IJCRosterNotifier>([&](IJCRosterNotifier* n) { return n->OnRosterItem(item); });
}

// ---------------------------------------------------------------------------------------------
// Routing of received text

void TStanzer::ReceiveChunk(const std::u16string& received, Pace pace) {
  try {
    // The server's SASL challenges and success carry what an eavesdropper could use.
    const BStr text = MayHoldSecrets(received) ? BStr(MaskSecrets(received)) : BStr(received);
    Notify<IJCTextNotifier>([&](IJCTextNotifier* n) { return n->OnText(text.Get(), 0); });
  } catch (const std::exception& error) {
    // The trace failing must not cost the stanzas in the text.
    ReportHandlerFailure("received text", error.what());
  }
  if (!awaitingHeader_ && streamReader_.Held() == 0 && StartsStreamOpening(received)) awaitingHeader_ = true;
  std::u16string afterHeader;
  std::u16string_view chunk = received;
  if (awaitingHeader_) chunk = afterHeader = TakeStreamOpening(received);
  if (chunk.empty()) return;
  streamReader_.Append(chunk);
  ProcessBuffer(pace);
}

std::u16string TStanzer::TakeStreamOpening(const std::u16string& text) {
  headerBuffer_ += kapi::Utf16ToUtf8(text);
  std::optional<net::StreamOpening> opening;
  try {
    opening = net::FindStreamHeader(headerBuffer_);
  } catch (const std::exception& error) {
    headerBuffer_.clear();
    awaitingHeader_ = false;
    EndStream(jcsCommStreamError, StreamErrorText(u"not-well-formed"), error.what());
    return {};
  }
  if (!opening) return {};
  awaitingHeader_ = false;
  headerBuffer_.clear();
  streamID_ = kapi::Utf8ToUtf16(opening->id);
  streamVersioned_ = !opening->version.empty();
  return kapi::Utf8ToUtf16(opening->rest);
}

void TStanzer::RestartStream() {
  // Nothing of the old stream's parse state may leak into the new one, and the rest of the
  // text being dispatched belonged to it.
  streamReader_.Clear();
  features_ = nullptr;
  headerBuffer_.clear();
  awaitingHeader_ = true;
  SendText(kapi::Utf8ToUtf16(net::BuildStreamHeader(Narrow(AccountPart(&IJID::get_Server)), true)));
}

bool TStanzer::HandleStreamElement(IXMLElement* element, const std::u16string& name) {
  if (name == u"stream:error") return true;  // the reader ends the connection on it
  if (name == u"stream:features") {
    features_ = element;
    modernLogin_->OnFeatures(element);
    return true;
  }
  if ((name == u"challenge" || name == u"success" || name == u"failure") &&
      Attribute(element, u"xmlns") == XMLNS_SASL) {
    modernLogin_->OnSaslElement(element);
    return true;
  }
  return false;
}

TStanzer::LoginPath TStanzer::ChooseLogin() const {
  if (loginMethod_ == lmLegacy) return LoginPath::Legacy;
  const bool versioned = reader_ ? reader_->Versioned() : streamVersioned_;
  if (versioned && !OfferedSaslMechanisms(features_.Get()).empty()) return LoginPath::Modern;
  if (loginMethod_ == lmModern) {
    qWarning("Stanzer: login: the server offers no SASL login, and only that is allowed");
    return LoginPath::None;
  }
  return LoginPath::Legacy;
}

void TStanzer::StartModernLogin(LoginDone done) {
  SaslChoiceRules rules;
  rules.encrypted = reader_ && reader_->Encrypted();
  if (rules.encrypted) rules.bindings = reader_->ChannelBindings();
  rules.allowPlainInClear = allowPlainInClear_;
  rules.strongOnly = useWeakAuthMethods_;
  modernStream_ = true;
  modernLogin_->Start(features_.Get(), rules, std::move(done));
}

void TStanzer::SetBoundJID(std::u16string_view jid) { SetJID(NewJID(jid)); }

void TStanzer::ProtocolFailure(const std::string& reason) { Fail(jcsCommStreamError, reason); }

void TStanzer::ProcessBuffer(Pace pace) {
  // Stanzas routed from inside a stanza's handler (a nested event loop) would overtake the rest
  // of the batch being routed; the loop below takes up whatever text arrives meanwhile.
  if (processing_) return;
  processing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{processing_};
  QElapsedTimer clock;
  clock.start();
  auto result = StreamReader::Result::NeedMore;
  for (;;) {
    // A few complete stanzas lie in one stretch of the text and are parsed together.
    std::u16string_view stanza;
    const char16_t* begin = nullptr;
    const char16_t* end = nullptr;
    int taken = 0;
    std::vector<std::size_t> cuts;  // where the stretch may be parsed in pieces
    for (result = streamReader_.Next(stanza); result == StreamReader::Result::Stanza;) {
      if (!begin) begin = stanza.data();
      end = stanza.data() + stanza.size();
      // A large stanza ends the stretch, which is then parsed in pieces.
      if (const auto& inside = streamReader_.Cuts(); !inside.empty()) {
        const auto offset = static_cast<std::size_t>(stanza.data() - begin);
        if (offset > 0) cuts.push_back(offset);
        for (const auto at : inside) cuts.push_back(offset + at);
        break;
      }
      if (++taken == kStanzasPerBatch) break;
      result = streamReader_.Next(stanza);
    }
    if (!begin) break;
    const auto generation = streamReader_.Generation();
    const auto length = static_cast<std::size_t>(end - begin);
    DispatchStanzas(std::u16string_view(begin, length), cuts);
#ifdef __GLIBC__
    // A very large stanza (a whole roster) leaves megabytes of freed parse memory behind, which
    // the allocator would otherwise keep from the system for good.
    if (length >= kLargeText) malloc_trim(0);
#endif
    // A notifier may have ended or reset the connection meanwhile; then nothing of this stream is left.
    if (streamReader_.Generation() != generation) return;
    // A burst of thousands of stanzas is routed in slices, so that the windows are painted and
    // answer the user in between; the rest keeps its place in the stream reader.
    if (pace == Pace::Sliced && clock.elapsed() >= kSliceMs) {
      ContinueLater();
      return;
    }
  }
  switch (result) {
    case StreamReader::Result::NeedMore:
    case StreamReader::Result::Stanza:
      return;
    case StreamReader::Result::Closed:
      EndStream(jcsCommError, u"</stream:stream>", "closed by the server");
      return;
    case StreamReader::Result::NotWellFormed:
      EndStream(jcsCommStreamError, StreamErrorText(u"not-well-formed"),
                "the server's stream is not well-formed XML: " + streamReader_.Problem());
      return;
    case StreamReader::Result::PolicyViolation:
      EndStream(jcsCommStreamError, StreamErrorText(u"policy-violation"),
                "the server passed a limit: " + streamReader_.Problem());
      return;
  }
}

void TStanzer::ContinueLater() {
  if (continuing_) return;
  continuing_ = true;
  // Posted: the event loop looks at its windows and sockets before it delivers events posted
  // while it was delivering. The stream reader holds only the current stream's text (a reset in
  // between emptied it).
  QMetaObject::invokeMethod(
      window_.get(),
      [this] {
        continuing_ = false;
        if (readerNumber_ != 0) ProcessBuffer(Pace::Sliced);
      },
      Qt::QueuedConnection);
}

void TStanzer::DispatchStanzas(std::u16string_view text, const std::vector<std::size_t>& cuts) {
  // Taken out while in use (a handler may end the connection, and routing may start again
  // inside it), and given back once the batch is done.
  ParseTools tools = std::exchange(parseTools_, {});
  try {
    if (!tools.parser) {
      tools.parser = NewXMLParser();
      tools.stack = NewXMLElementList();
      tools.batch = NewXMLElementList();
    }
    if (cuts.empty() && text.size() <= kBatchTextKept) {
      // The usual batch of a few stanzas: the parser reads it from the buffer kept for it.
      Check(tools.parser->ParseFragment(batchText_.Set(text), tools.stack.Get(), tools.batch.Get()));
    } else {
      // The parser reads its own copy, in pieces that each hold whole tags: the stream reader's
      // text of a large stanza (a whole roster) goes now rather than with the next read, and
      // each piece goes once parsed, so that no copy of the text is alive beside all the elements.
      std::vector<BStr> pieces;
      pieces.reserve(cuts.size() + 1);
      std::size_t from = 0;
      for (const auto cut : cuts) {
        pieces.emplace_back(text.substr(from, cut - from));
        from = cut;
      }
      pieces.emplace_back(text.substr(from));
      if (text.size() >= kLargeText) streamReader_.DropTaken();
      for (auto& piece : pieces) {
        Check(tools.parser->ParseFragment(piece.Get(), tools.stack.Get(), tools.batch.Get()));
        piece = BStr();
      }
    }
  } catch (const std::exception& error) {
    // The lists may hold part of what failed: they are not kept.
    ReportHandlerFailure("received stanzas", error.what());
    return;
  }
  const auto generation = streamReader_.Generation();
  auto* batch = tools.batch.Get();
  const auto count = Count(batch);
  for (std::int32_t i = 0; i < count && streamReader_.Generation() == generation; ++i)
    DispatchStanza(Item(batch, i).Get());
  // Emptied, the stanzas go now as they went with the list before; the stack of whole
  // stanzas is empty.
  if (SUCCEEDED(batch->Clear()) && Count(tools.stack.Get()) == 0) parseTools_ = std::move(tools);
}

void TStanzer::DispatchStanza(IXMLElement* element) {
  const char* what = "a stanza";
  try {
    const auto name = Read(element, &IXMLElement::get_Name);
    if (name != u"message" && name != u"presence" && name != u"iq") {
      what = "a stream element";
      if (!HandleStreamElement(element, name)) throw kapi::Error("Jabber Protocol: Invalid Root Element Name");
      return;
    }
    what = name == u"message" ? "a message" : name == u"presence" ? "a presence" : "an info query";
    Dispatch(element, name);
  } catch (const std::exception& error) {
    // Only this stanza's remaining notifiers are lost; the stream goes on.
    ReportHandlerFailure(what, error.what());
  }
}

void TStanzer::EndStream(JCStatus status, std::u16string_view farewell, const std::string& reason) {
  try {
    SendText(farewell);
  } catch (const std::exception&) {
    // A connection that cannot take the closing text is closed all the same.
  }
  // Reported the way a failed connection is: the reason in the log, the status to the notifiers.
  qWarning("Stanzer: connection failed: %s", reason.c_str());
  EndReader(ReaderEnd::LastWordsOnly);
  streamReader_.Clear();
  try {
    Notify<IJCErrorNotifier>([&](IJCErrorNotifier* n) { return n->OnError(status); });
  } catch (const std::exception& error) {
    ReportHandlerFailure("a connection error", error.what());
  }
  // A notifier may have connected again already; that new connection stays.
  if (!reader_) Reset();
}

void TStanzer::Dispatch(IXMLElement* element, const std::u16string& name) {
  ComPtr<IJabberPacket> packet;
  ComPtr<TJabberPresence> presence;
  ComPtr<TJabberIQ> iq;
  ComPtr<TJabberMessage> message;
  if (name == u"message") {
    message = kapi::Make<TJabberMessage>();
    packet = message;
  } else if (name == u"presence") {
    presence = kapi::Make<TJabberPresence>();
    packet = presence;
  } else {
    iq = kapi::Make<TJabberIQ>();
    packet = iq;
  }
  Check(packet->put_XML(element));
  Check(packet->InterpretXML());
  const auto type = ReadValue(packet.Get(), &IJabberPacket::get_PacketType);
  currentAnswer_ = nullptr;
  currentAnswerLetGo_ = false;
  currentRequestNameSpace_.clear();
  if (type == pktResult || type == pktError) AnswerRequest(packet.Get(), element, type);
  if (type != pktResult) {
    if (iq) {
      Notify<IJCIQNotifier>([&](IJCIQNotifier* n) { return n->OnInfoQuery(iq.Get()); });
    } else if (message) {
      Notify<IJCMessageNotifier>([&](IJCMessageNotifier* n) { return n->OnMessage(message.Get()); });
    } else {
      UpdateRosterPresence(presence.Get());
      Notify<IJCPresenceNotifier>([&](IJCPresenceNotifier* n) { return n->OnPresence(presence.Get()); });
    }
  }
  // Answers reach their request first; then the namespace handlers see every info query.
  if (iq) {
    Fire(iq->NameSpaceText(), iq.Get());
    RefuseIfUnhandled(iq.Get());
  }
  // The answer is done with; held on, it would keep its elements until the next stanza.
  currentAnswer_ = nullptr;
  currentAnswerLetGo_ = false;
}

void TStanzer::AnswerRequest(IJabberPacket* answer, IXMLElement* element, JabberPacketType type) {
  const auto id = Read(answer, &IJabberPacket::get_PacketID);
  // An answer from anybody but the one asked is no answer: the request stays pending.
  auto found = std::find_if(pending_.begin(), pending_.end(), [&](const ComPtr<IJabberPacket>& request) {
    return !answered_.contains(request.Get()) && Read(request.Get(), &IJabberPacket::get_PacketID) == id &&
           AcceptsAnswer(request.Get(), answer);
  });
  if (found == pending_.end()) return;
  ComPtr<IJabberPacket> request = *found;
  // Marked first: a request must never be told twice, even when telling it fails.
  answered_.insert(request.Get());
  answeredRefs_.push_back(request);
  // What was asked, taken before the answer is read into the request and could change it.
  currentAnswer_ = answer;
  if (auto query = request.As<IJabberInfoQuery>())
    currentRequestNameSpace_ = Read(query.Get(), &IJabberInfoQuery::get_NameSpace);
  auto notifier = request.As<IJabberPacketNotifier>();
  if (!notifier) return;
  Check(request->put_XML(element));
  Check(request->InterpretXML());
  if (type == pktResult) {
    Check(notifier->OnResult());
  } else {
    // Every error answer is reported, whatever form its error takes, so that nobody waits
    // for ever on a request that has failed.
    StanzaError error{500, {}};
    if (auto child = FirstChild(element, u"error")) error = ReadStanzaError(child.Get());
    BStr text(error.text);
    Check(notifier->OnError(error.code, text.Get()));
  }
  notifier = nullptr;
  ForgetAnswerIfUnheld(request.Get());
}

void TStanzer::ForgetAnswerIfUnheld(IJabberPacket* request) {
  // An answered request stays listed until the reset, so that it is never told twice. When
  // nobody else holds it, nobody can read its answer either: the elements go (for the roster
  // request they are the whole roster, which the items already hold).
  auto* ours = dynamic_cast<AnsweredRequest*>(request);
  if (!ours) return;
  const auto listed = std::count_if(pending_.begin(), pending_.end(),
                                    [&](const ComPtr<IJabberPacket>& p) { return p.Get() == request; }) +
                      std::count_if(answeredRefs_.begin(), answeredRefs_.end(),
                                    [&](const ComPtr<IJabberPacket>& p) { return p.Get() == request; });
  request->AddRef();
  const auto references = request->Release();
  // The caller's own reference is the one more.
  if (references == static_cast<ULONG>(listed) + 1) {
    ours->DropAnswer();
    currentAnswerLetGo_ = true;
  }
}

void TStanzer::UpdateRosterPresence(IJabberPresence* presence) {
  const auto type = ReadValue(presence, &IJabberPresence::get_PresType);
  if (type != presAvailable && type != presUnavailable && type != presInvisible && type != presError) return;
  auto from = ReadRef(presence, &IJabberPacket::get_FromJID);
  if (!from) return;
  auto* item = roster_->FindItem(from.Get());
  if (!item) return;
  auto copy = kapi::Make<TJabberPresence>();
  Check(presence->AssignTo(copy.Get()));
  copy->ForgetEmptyAddresses();
  item->SetPresence(copy);
}

// ---------------------------------------------------------------------------------------------
// Connection events (posted by the socket layer)

void TStanzer::HandleConnected(std::uint64_t reader, const std::u16string& streamID) {
  if (reader != readerNumber_ || readerNumber_ == 0) return;  // from a reader that has since gone
  streamID_ = streamID;
  server_->SetJID(NewJID(AccountPart(&IJID::get_Server)));
  keepAlive_.Start(limits_.pingIntervalMs, limits_.pingTimeoutMs);
  Notify<IJCStatusNotifier>([](IJCStatusNotifier* n) { return n->OnConnect(); });
}

void TStanzer::HandleData(std::uint64_t reader, const std::u16string& text) {
  // Text fed in by hand (reader 0) is always taken; text of a reader that has gone is dropped.
  if (reader != 0 && reader != readerNumber_) return;
  if (reader != 0) keepAlive_.Traffic();
  // Text fed in by hand is routed at once and whole, as the scripted sessions expect.
  ReceiveChunk(text, reader != 0 ? Pace::Sliced : Pace::Whole);
}

void TStanzer::HandleError(std::uint64_t reader, JCStatus status, const std::string& reason) {
  if (reader != readerNumber_ || readerNumber_ == 0) return;
  // What the server sent before the connection broke is routed before the break is told.
  ProcessBuffer(Pace::Whole);
  if (reader != readerNumber_) return;
  Fail(status, reason);
}

void TStanzer::Fail(JCStatus status, const std::string& reason) {
  // The status alone does not say why (which certificate check failed, for one): the reason
  // goes to the log, where the user can read it.
  qWarning("Stanzer: connection failed: %s", reason.c_str());
  // The reader has finished by now; nothing further comes from it.
  EndReader(ReaderEnd::Abandoned);
  Notify<IJCErrorNotifier>([&](IJCErrorNotifier* n) { return n->OnError(status); });
  // A notifier may have connected again already; that new connection stays.
  if (!reader_) DisconnectNow();
}

void TStanzer::SendPing() {
  auto ping = kapi::Make<TPingRequest>();
  ping->onResult = [this](TPingRequest&) { keepAlive_.Answered(); };
  ping->onError = [this](TPingRequest&, std::int32_t, const std::u16string&) { keepAlive_.Answered(); };
  Check(ping->put_ToJID(NewJID(AccountPart(&IJID::get_Server)).Get()));
  try {
    SendPacketInternal(ping.Get());
  } catch (const std::exception& error) {
    Fail(jcsCommError, std::string("cannot send a ping: ") + error.what());
  }
}

void TStanzer::StartReader() {
  net::ConnectOptions options;
  const auto server = Narrow(AccountPart(&IJID::get_Server));
  // Another host may serve the domain; the stream and the certificate still name the domain.
  options.host = serverHost_.empty() ? server : Narrow(serverHost_);
  options.tls.serverName = server;
  // Without host and port the domain's SRV records say where to go (not through a proxy,
  // which resolves names itself, and not to a TLS port of the old kind).
  options.findServer = serverHost_.empty() && port_ <= 0 && !enableProxy_ && !enableSSL_;
  options.port = port_ > 0 ? PortNumber(port_) : enableSSL_ ? 5223 : 5222;
  options.dnsServer = Narrow(dnsServer_);
  if (enableProxy_) {
    switch (proxyType_) {
      case proxySocks4:
        options.proxy.kind = net::ProxyKind::Socks4;
        break;
      case proxySocks5:
        options.proxy.kind = net::ProxyKind::Socks5;
        break;
      case proxyHTTP:
        options.proxy.kind = net::ProxyKind::HttpConnect;
        break;
    }
    options.proxy.host = Narrow(proxyServer_);
    options.proxy.port = PortNumber(proxyPort_);
    if (proxyAuthentication_) {
      options.proxy.user = Narrow(proxyUsername_);
      options.proxy.password = Narrow(proxyPassword_);
    }
  }
  options.tls.enabled = enableSSL_;
  // One more authority to trust, for servers with a certificate of their own making.
  options.tls.extraCaFile = kapi::Utf16ToUtf8(extraCAFile_);
  options.phaseTimeoutMs = limits_.phaseTimeoutMs;
  options.sendTimeoutMs = limits_.sendTimeoutMs;
  options.maxSendQueue = static_cast<std::size_t>(limits_.maxSendQueue);

  readerNumber_ = ++lastReaderNumber_;
  auto sink = std::make_shared<ReaderSink>(window_.get(), readerNumber_);
  reader_ = std::make_unique<TConnThread>(std::move(options), server, std::move(sink), loginMethod_ != lmLegacy);
  reader_->Start();
}

void TStanzer::EndReader(ReaderEnd how) {
  readerNumber_ = 0;
  stepTimer_.stop();
  keepAlive_.Stop();
  auto reader = std::move(reader_);
  if (!reader) return;
  switch (how) {
    case ReaderEnd::Orderly:
      reader->Stop();
      break;
    case ReaderEnd::LastWordsOnly:
      reader->StopSilently();
      break;
    case ReaderEnd::Abandoned:
      reader->Abandon();
      break;
  }
}

void TStanzer::DisconnectNow() {
  try {
    SendText(u"</stream:stream>");
  } catch (const std::exception&) {
    // A connection that cannot take the closing tag is closed all the same.
  }
  EndReader(ReaderEnd::Orderly);
  Reset();
}

// ---------------------------------------------------------------------------------------------
// Connect procedure

void TStanzer::RunNextStep() {
  if (stepIndex_ < connectSteps_.size()) {
    auto step = connectSteps_[stepIndex_];
    BStr id;
    Check(step->get_ID(id.Out()));
    Notify<IJCStatusNotifier>([&](IJCStatusNotifier* n) { return n->OnConnectStepStart(id.Get()); });
    // Scripted sessions without a connection have nobody to wait for.
    runningStep_ = kapi::View(id.Get());
    if (reader_) stepTimer_.start(limits_.phaseTimeoutMs);
    Check(step->put_Callback(this));
    Check(step->OnExecute());
  } else {
    stepTimer_.stop();
    Notify<IJCStatusNotifier>([](IJCStatusNotifier* n) { return n->OnConnectProcedureComplete(); });
  }
}

HRESULT TStanzer::OnComplete(IJCConnectStep* sender, JCStatus status) {
  return kapi::Guard([&] {
    if (!sender) throw kapi::Error("Connect step: no sender", E_POINTER);
    BStr id;
    Check(sender->get_ID(id.Out()));
    stepTimer_.stop();
    Notify<IJCStatusNotifier>([&](IJCStatusNotifier* n) { return n->OnConnectStepStatus(id.Get(), status); });
    if (status != jcsOK && !ReadValue(sender, &IJCConnectStep::get_ContinueOnFail)) return;
    ++stepIndex_;
    RunNextStep();
  });
}

HRESULT TStanzer::DoConnectProcedure() {
  return kapi::Guard([&] {
    stepIndex_ = 0;
    Notify<IJCStatusNotifier>([](IJCStatusNotifier* n) { return n->OnConnectProcedureStart(); });
    RunNextStep();
  });
}

// ---------------------------------------------------------------------------------------------
// IStanzer

HRESULT TStanzer::get_Roster(IJabberRoster** value) {
  return kapi::Guard([&] { kapi::Return(roster_, value); });
}
HRESULT TStanzer::get_Server(IJabberObject** value) {
  return kapi::Guard([&] { kapi::Return(server_, value); });
}
HRESULT TStanzer::get_Connected(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(IsConnected()), value); });
}
HRESULT TStanzer::get_IDPrefix(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(idPrefix_, value); });
}
HRESULT TStanzer::put_IDPrefix(BSTR value) {
  return kapi::Guard([&] { idPrefix_ = kapi::View(value); });
}
HRESULT TStanzer::get_Port(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(port_, value); });
}
HRESULT TStanzer::put_Port(std::int32_t value) {
  return kapi::Guard([&] { port_ = value; });
}
HRESULT TStanzer::get_LocalIP(BSTR* value) {
  return kapi::Guard([&] {
    std::string address;
    if (IsConnected()) address = reader_->LocalAddress();
    kapi::Return(address.empty() ? std::u16string(u"127.0.0.1") : kapi::Utf8ToUtf16(address), value);
  });
}
HRESULT TStanzer::GetNextPacketID(BSTR* result) {
  return kapi::Guard([&] { kapi::Return(NextPacketID(), result); });
}
HRESULT TStanzer::CreateNewAccount() { return S_OK; }
HRESULT TStanzer::SendData(BSTR data) {
  return kapi::Guard([&] { SendText(kapi::View(data)); });
}
HRESULT TStanzer::SendPacket(IJabberPacket* packet) {
  return kapi::Guard([&] { SendPacketInternal(packet); });
}
HRESULT TStanzer::CancelRequest(IJabberPacket* packet) {
  return kapi::Guard([&] {
    if (!packet || answered_.contains(packet)) return;
    answered_.insert(packet);
    answeredRefs_.emplace_back(packet);
  });
}
HRESULT TStanzer::Connect() {
  return kapi::Guard([&] {
    if (reader_) return;
    Reset();
    StartReader();
  });
}
HRESULT TStanzer::Disconnect() {
  return kapi::Guard([&] { DisconnectNow(); });
}
HRESULT TStanzer::ForceDisconnect() {
  return kapi::Guard([&] {
    EndReader(ReaderEnd::Abandoned);
    Reset();
  });
}
HRESULT TStanzer::RegisterNotifier(IUnknown* notifier) {
  return kapi::Guard([&] {
    if (!notifier) throw kapi::Error("RegisterNotifier: no notifier", E_POINTER);
    notifiers_.emplace_back(notifier);
  });
}
HRESULT TStanzer::RemoveNotifier(IUnknown* notifier) {
  return kapi::Guard([&] {
    auto it = std::find_if(notifiers_.begin(), notifiers_.end(),
                           [&](const auto& n) { return kapi::SameObject(n.Get(), notifier); });
    if (it != notifiers_.end()) notifiers_.erase(it);
  });
}
HRESULT TStanzer::RegisterConnectStep(IJCConnectStep* connectStep) {
  return kapi::Guard([&] {
    if (!connectStep) throw kapi::Error("RegisterConnectStep: no step", E_POINTER);
    connectSteps_.emplace_back(connectStep);
  });
}
HRESULT TStanzer::get_Notifiers(std::int32_t index, IUnknown** value) {
  return kapi::Guard([&] {
    if (index < 0 || index >= static_cast<std::int32_t>(notifiers_.size())) throw kapi::ListIndexError(index);
    kapi::Return(notifiers_[static_cast<std::size_t>(index)], value);
  });
}
HRESULT TStanzer::get_NotifierCount(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(notifiers_.size()), value); });
}
HRESULT TStanzer::get_UseWeakAuthMethods(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(useWeakAuthMethods_), value); });
}
HRESULT TStanzer::put_UseWeakAuthMethods(VARIANT_BOOL value) {
  return kapi::Guard([&] { useWeakAuthMethods_ = FromVariantBool(value); });
}
HRESULT TStanzer::RegisterAuthMethod(IJCAuthMethod* authMethod) {
  return kapi::Guard([&] {
    if (!authMethod) throw kapi::Error("RegisterAuthMethod: no method", E_POINTER);
    authMethods_.emplace_back(authMethod);
  });
}
HRESULT TStanzer::get_AuthMethods(std::int32_t index, IJCAuthMethod** value) {
  return kapi::Guard([&] {
    if (index < 0 || index >= static_cast<std::int32_t>(authMethods_.size())) throw kapi::ListIndexError(index);
    kapi::Return(authMethods_[static_cast<std::size_t>(index)], value);
  });
}
HRESULT TStanzer::get_AuthMethodCount(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(authMethods_.size()), value); });
}
HRESULT TStanzer::get_Password(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(password_, value); });
}
HRESULT TStanzer::put_Password(BSTR value) {
  return kapi::Guard([&] { password_ = kapi::View(value); });
}
HRESULT TStanzer::get_StreamID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(streamID_, value); });
}
HRESULT TStanzer::GetServerServices() {
  return kapi::Guard([&] { SendPacketInternal(kapi::Make<TJabberAgentsRequest>(link_).Get()); });
}
HRESULT TStanzer::GetServicesConnectStep(IJCConnectStep** result) {
  return kapi::Guard([&] { kapi::Return(kapi::Make<TAgentsConnectStep>(link_), result); });
}
HRESULT TStanzer::GetRosterConnectStep(IJCConnectStep** result) {
  return kapi::Guard([&] { kapi::Return(kapi::Make<TRosterConnectStep>(link_), result); });
}

// ---------------------------------------------------------------------------------------------
// IJCProxySupport, IJCSSLSupport

HRESULT TStanzer::get_ProxyServer(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(proxyServer_, value); });
}
HRESULT TStanzer::put_ProxyServer(BSTR value) {
  return kapi::Guard([&] { proxyServer_ = kapi::View(value); });
}
HRESULT TStanzer::get_ProxyPort(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(proxyPort_, value); });
}
HRESULT TStanzer::put_ProxyPort(std::int32_t value) {
  return kapi::Guard([&] { proxyPort_ = value; });
}
HRESULT TStanzer::get_ProxyUsername(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(proxyUsername_, value); });
}
HRESULT TStanzer::put_ProxyUsername(BSTR value) {
  return kapi::Guard([&] {
    proxyUsername_ = kapi::View(value);
    proxyAuthentication_ = !proxyUsername_.empty();
  });
}
HRESULT TStanzer::get_ProxyPassword(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(proxyPassword_, value); });
}
HRESULT TStanzer::put_ProxyPassword(BSTR value) {
  return kapi::Guard([&] {
    proxyPassword_ = kapi::View(value);
    proxyAuthentication_ = !proxyPassword_.empty();
  });
}
HRESULT TStanzer::get_ProxyType(ProxyType* value) {
  return kapi::Guard([&] { kapi::Return(proxyType_, value); });
}
HRESULT TStanzer::put_ProxyType(ProxyType value) {
  return kapi::Guard([&] { proxyType_ = value; });
}
HRESULT TStanzer::get_EnableProxy(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(enableProxy_), value); });
}
HRESULT TStanzer::put_EnableProxy(VARIANT_BOOL value) {
  return kapi::Guard([&] { enableProxy_ = FromVariantBool(value); });
}
HRESULT TStanzer::get_EnableSSL(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(enableSSL_), value); });
}
HRESULT TStanzer::put_EnableSSL(VARIANT_BOOL value) {
  return kapi::Guard([&] { enableSSL_ = FromVariantBool(value); });
}
HRESULT TStanzer::get_Encrypted(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(reader_ && reader_->Encrypted()), value); });
}
HRESULT TStanzer::get_ExtraCAFile(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(extraCAFile_, value); });
}
HRESULT TStanzer::put_ExtraCAFile(BSTR value) {
  return kapi::Guard([&] { extraCAFile_ = kapi::View(value); });
}

// ---------------------------------------------------------------------------------------------
// IJCLimitSupport: zero or less restores the default.

namespace {
void SetLimit(std::int32_t& field, std::int32_t value, std::int32_t fallback) { field = value > 0 ? value : fallback; }
}  // namespace

#define STANZER_LIMIT_PROPERTY(Name, field)                                            \
  HRESULT TStanzer::get_##Name(std::int32_t* value) {                                  \
    return kapi::Guard([&] { kapi::Return(limits_.field, value); });                   \
  }                                                                                    \
  HRESULT TStanzer::put_##Name(std::int32_t value) {                                   \
    return kapi::Guard([&] { SetLimit(limits_.field, value, StreamLimits{}.field); }); \
  }
STANZER_LIMIT_PROPERTY(MaxStanzaSize, maxStanzaSize)
STANZER_LIMIT_PROPERTY(MaxStanzaDepth, maxStanzaDepth)
STANZER_LIMIT_PROPERTY(MaxAttributeSize, maxAttributeSize)
STANZER_LIMIT_PROPERTY(PhaseTimeout, phaseTimeoutMs)
STANZER_LIMIT_PROPERTY(PingInterval, pingIntervalMs)
STANZER_LIMIT_PROPERTY(PingTimeout, pingTimeoutMs)
STANZER_LIMIT_PROPERTY(MaxSendQueue, maxSendQueue)
STANZER_LIMIT_PROPERTY(SendTimeout, sendTimeoutMs)
#undef STANZER_LIMIT_PROPERTY

// ---------------------------------------------------------------------------------------------
// IJCLoginSupport

HRESULT TStanzer::get_LoginMethod(JCLoginMethod* value) {
  return kapi::Guard([&] { kapi::Return(loginMethod_, value); });
}
HRESULT TStanzer::put_LoginMethod(JCLoginMethod value) {
  return kapi::Guard([&] {
    if (value != lmAutomatic && value != lmLegacy && value != lmModern)
      throw kapi::Error("LoginMethod: no such method", E_INVALIDARG);
    loginMethod_ = value;
  });
}
HRESULT TStanzer::get_AllowPlainInClear(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(allowPlainInClear_), value); });
}
HRESULT TStanzer::put_AllowPlainInClear(VARIANT_BOOL value) {
  return kapi::Guard([&] { allowPlainInClear_ = FromVariantBool(value); });
}
HRESULT TStanzer::get_ServerHost(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(serverHost_, value); });
}
HRESULT TStanzer::put_ServerHost(BSTR value) {
  return kapi::Guard([&] { serverHost_ = kapi::View(value); });
}

// ---------------------------------------------------------------------------------------------
// IJCResolverSupport

HRESULT TStanzer::get_DnsServer(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(dnsServer_, value); });
}
HRESULT TStanzer::put_DnsServer(BSTR value) {
  return kapi::Guard([&] { dnsServer_ = kapi::View(value); });
}

// ---------------------------------------------------------------------------------------------
// IJCDebugSupport

HRESULT TStanzer::DebugData(BSTR data) {
  return kapi::Guard([&] { PostChunk(std::u16string(kapi::View(data))); });
}

HRESULT TStanzer::DebugFile(BSTR fileName) {
  return kapi::Guard([&] {
    const auto path = kapi::ToUtf8(fileName);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw kapi::Error("Cannot open file: " + path);
    std::ostringstream content;
    content << file.rdbuf();
    PostChunk(kapi::Utf8ToUtf16(content.str()));
  });
}

}  // namespace stanzer
