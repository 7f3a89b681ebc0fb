/*
 * Sets up the engine once for the whole test run as a global gtest environment: an isolated home,
 * a Qt message handler that collects every log line, and the loaded KAPI services. Free helpers
 * reach those services through Services() to build JIDs and XML, deliver posted Qt events, and
 * drain the collected warnings. Recorder turns each notifier callback into a text line or a kept
 * object. ScriptedConnection gives each test a new client with a Recorder registered and feeds it
 * text through its debug interface. Services() is only valid between the environment's SetUp and
 * TearDown.
 */
#include "EngineEnvironment.h"

#include <QCoreApplication>

#include <memory>

#include "plugins/KAPIServices.h"
#include "support/IsolatedHome.h"

namespace enginetest {

namespace {

// A function-local static, so the list exists before the first message arrives and is shared by
// every test in the process.
std::vector<std::string>& Warnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

// Type and context are ignored, so every message is kept, at any level, until TakeWarnings empties
// the list.
void CaptureMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
  Warnings().push_back(text.toStdString());
}

class EngineEnvironment : public ::testing::Environment {
 public:
  // The hive path is read from the process environment before the IsolatedHome exists and is then
  // set on the home, so the component libraries are still found.
  void SetUp() override {
    // A home of its own; the component libraries still come from the build tree's machine hive.
    const QString buildTreeHive = qEnvironmentVariable("KESTRUM_MACHINE_HIVE");
    home_ = std::make_unique<kestrum::test::IsolatedHome>();
    home_->Set("KESTRUM_MACHINE_HIVE", buildTreeHive);
    qInstallMessageHandler(CaptureMessages);
    services_ = kapi::Make<kestrum::TKAPIServices>();
    services_->LoadComponents();
    // instance is a plain pointer for Services(); services_ keeps ownership.
    instance = services_.Get();
  }
  // Undoes SetUp in reverse: the pointer is cleared before the services are released, and the home
  // goes last.
  void TearDown() override {
    instance = nullptr;
    services_ = nullptr;
    qInstallMessageHandler(nullptr);
    home_.reset();
  }
  static IKAPIServices* instance;

 private:
  std::unique_ptr<kestrum::test::IsolatedHome> home_;
  ComPtr<kestrum::TKAPIServices> services_;
};

IKAPIServices* EngineEnvironment::instance = nullptr;

// Registered during static initialisation; gtest takes ownership of the environment and runs it
// around all tests.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// For example "StepStatus Kestrum.Jabber.Auth 0", the form the connection tests look for.
std::string StatusLine(const char* what, BSTR id, JCStatus status) {
  return std::string(what) + " " + kapi::ToUtf8(id) + " " + std::to_string(status);
}

}  // namespace

// Null before the environment's SetUp and after its TearDown.
IKAPIServices* Services() { return EngineEnvironment::instance; }

std::string U8(std::u16string_view s) { return kapi::Utf16ToUtf8(s); }

ComPtr<IJID> MakeJID(const std::string& text) {
  auto jid = Create<IJID>(u"Kestrum.Jabber.JID");
  auto value = BStr::FromUtf8(text);
  kapi::Check(jid->Parse(value.Get()));
  return jid;
}

ComPtr<IXMLElement> ParseXML(const std::string& text) {
  auto parser = Create<IXMLParser>(u"Kestrum.XML.XMLParser");
  auto data = BStr::FromUtf8(text);
  ComPtr<IXMLElement> element;
  kapi::Check(parser->Parse(data.Get(), element.Out()));
  return element;
}

// Delivers only events already posted, not timers, so time limits do not fire here.
void ProcessEvents() { QCoreApplication::sendPostedEvents(); }

// Returns the collected lines and leaves the list empty.
std::vector<std::string> TakeWarnings() { return std::exchange(Warnings(), {}); }

HRESULT Recorder::OnConnectStepStatus(BSTR id, JCStatus status) {
  events.push_back(StatusLine("StepStatus", id, status));
  return S_OK;
}
HRESULT Recorder::OnConnectStepStart(BSTR id) {
  events.push_back("StepStart " + kapi::ToUtf8(id));
  return S_OK;
}
HRESULT Recorder::OnConnectProcedureStart() {
  events.push_back("ProcedureStart");
  return S_OK;
}
HRESULT Recorder::OnConnectProcedureComplete() {
  events.push_back("ProcedureComplete");
  return S_OK;
}
HRESULT Recorder::OnConnect() {
  events.push_back("Connect");
  return S_OK;
}
HRESULT Recorder::OnDisconnect() {
  events.push_back("Disconnect");
  return S_OK;
}
HRESULT Recorder::OnError(JCStatus statusCode) {
  events.push_back("Error " + std::to_string(statusCode));
  return S_OK;
}
// Direction 1 goes to sent; any other value counts as received.
HRESULT Recorder::OnText(BSTR text, std::int32_t direction) {
  (direction == 1 ? sent : received).push_back(kapi::ToUtf8(text));
  return S_OK;
}
HRESULT Recorder::OnMessage(IJabberMessage* message) {
  events.push_back("Message " + kapi::ReadUtf8(message, &IJabberMessage::get_Body));
  messages.emplace_back(message);
  return S_OK;
}
HRESULT Recorder::OnPresence(IJabberPresence* presence) {
  auto from = ComPtr<IJID>();
  kapi::Check(presence->get_FromJID(from.Out()));
  events.push_back("Presence " + kapi::ReadUtf8(from.Get(), &IJID::ToString));
  presences.emplace_back(presence);
  return S_OK;
}
HRESULT Recorder::OnInfoQuery(IJabberInfoQuery* infoQuery) {
  events.push_back("InfoQuery " + kapi::ReadUtf8(infoQuery, &IJabberInfoQuery::get_NameSpace));
  queries.emplace_back(infoQuery);
  return S_OK;
}
HRESULT Recorder::OnRosterItem(IJabberRosterItem* item) {
  ComPtr<IJID> jid;
  kapi::Check(item->get_JID(jid.Out()));
  events.push_back("RosterItem " + kapi::ReadUtf8(jid.Get(), &IJID::ToString));
  rosterItems.emplace_back(item);
  return S_OK;
}

// Warnings from creating the client are thrown away, so a test sees only the ones its own steps
// cause.
void ScriptedConnection::SetUp() {
  ASSERT_NE(Services(), nullptr);
  client = Create<IStanzer>(u"Kestrum.Jabber.Client");
  ASSERT_TRUE(client);
  recorder = kapi::Make<Recorder>();
  kapi::Check(client->RegisterNotifier(recorder->Unknown()));
  TakeWarnings();
}

// Pending events are delivered while the client and its notifier still exist.
void ScriptedConnection::TearDown() {
  ProcessEvents();
  client = nullptr;
}

// Text goes into the client through DebugData rather than a socket. Posted events are delivered
// before returning, so the recorder already holds the outcome.
void ScriptedConnection::Receive(const std::string& text) {
  auto debug = client.As<IJCDebugSupport>();
  ASSERT_TRUE(debug);
  auto data = BStr::FromUtf8(text);
  kapi::Check(debug->DebugData(data.Get()));
  ProcessEvents();
}

// Returns what was sent so far and empties the list for the next check.
std::vector<std::string> ScriptedConnection::TakeSent() { return std::exchange(recorder->sent, {}); }

}  // namespace enginetest
