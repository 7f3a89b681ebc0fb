/*
 * Runs one headless client session on the engine's Jabber components inside a Qt event loop. Start
 * sets up the client object from Options, registers a Notifier that passes engine events back into
 * the session, watches standard input and starts the connection. OnConnect starts the login
 * procedure, and OnProcedureComplete marks the session as logged in. Input lines become Commands
 * that wait in queue_ until the login completes, and then RunQueued sends them. Quit disconnects
 * and queues Finish, which ends the event loop with an exit status. Every event goes out as one
 * line through Print, whose output is flushed when the loop is about to wait.
 */
#include "CliSession.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "CliText.h"
#include "kapi/Properties.h"

namespace cli {

namespace {

using kapi::BStr;
using kapi::Check;
using kapi::ComPtr;
using kapi::ReadUtf8;
using kapi::ReadValue;

// The step id whose failure OnStepStatus treats as a failed login.
const char16_t kAuthStep[] = u"Kestrum.Jabber.Auth";

// A null JID gives an empty field rather than an error.
std::string JIDText(IJID* jid) {
  if (!jid) return {};
  return ReadUtf8(jid, &IJID::ToString);
}

std::string FromText(IJabberPacket* packet) {
  ComPtr<IJID> from;
  Check(packet->get_FromJID(from.Out()));
  return JIDText(from.Get());
}

// Forwards the engine's notifications to the session; failures are reported, never raised
// into the engine.
class Notifier : public kapi::Object<IJCStatusNotifier, IJCErrorNotifier, IJCTextNotifier, IJCMessageNotifier,
                                     IJCPresenceNotifier, IJCIQNotifier, IJCRosterNotifier> {
 public:
  // Holds only a reference to the session. ~CliSession removes the notifier from the client.
  explicit Notifier(CliSession& session) : session_(session) {}

  HRESULT OnConnectStepStatus(BSTR id, JCStatus status) override {
    return kapi::Guard([&] { session_.OnStepStatus(kapi::ToUtf8(id), status); });
  }
  HRESULT OnConnectStepStart(BSTR id) override {
    return kapi::Guard([&] { session_.OnStepStart(kapi::ToUtf8(id)); });
  }
  HRESULT OnConnectProcedureStart() override {
    return kapi::Guard([&] { session_.OnProcedureStart(); });
  }
  HRESULT OnConnectProcedureComplete() override {
    return kapi::Guard([&] { session_.OnProcedureComplete(); });
  }
  HRESULT OnConnect() override {
    return kapi::Guard([&] { session_.OnConnect(); });
  }
  HRESULT OnDisconnect() override {
    return kapi::Guard([&] { session_.OnDisconnect(); });
  }
  HRESULT OnError(JCStatus status) override {
    return kapi::Guard([&] { session_.OnError(status); });
  }
  // A direction of 1 is reported as sent and any other value as received.
  HRESULT OnText(BSTR text, std::int32_t direction) override {
    return kapi::Guard([&] {
      // Without the trace nobody reads the text: it is not even converted.
      if (session_.Tracing()) session_.OnText(kapi::ToUtf8(text), direction == 1);
    });
  }
  HRESULT OnMessage(IJabberMessage* message) override {
    return kapi::Guard([&] { session_.OnMessage(message); });
  }
  HRESULT OnPresence(IJabberPresence* presence) override {
    return kapi::Guard([&] { session_.OnPresence(presence); });
  }
  HRESULT OnInfoQuery(IJabberInfoQuery* query) override {
    return kapi::Guard([&] { session_.OnInfoQuery(query); });
  }
  HRESULT OnRosterItem(IJabberRosterItem* item) override {
    return kapi::Guard([&] { session_.OnRosterItem(item); });
  }

 private:
  CliSession& session_;
};

// Creates an object by its id and asks it for interface I. An object without that interface throws
// an error naming the id, instead of handing a null pointer to the caller.
template <class I>
ComPtr<I> Create(IKAPIServices* services, const char16_t* id) {
  ComPtr<IUnknown> object;
  BStr name(id);
  Check(services->CreateInstance(name.Get(), object.Out()));
  auto result = object.As<I>();
  if (!result) throw kapi::Error(u"Could not create " + std::u16string(id));
  return result;
}

}  // namespace

CliSession::CliSession(Options options, std::string password, IKAPIServices* services)
    : options_(std::move(options)), password_(std::move(password)), services_(services) {}

CliSession::~CliSession() {
  if (client_ && notifier_) client_->RemoveNotifier(notifier_.Get());
}

ComPtr<IJID> CliSession::ParseJID(const std::string& text) {
  auto jid = Create<IJID>(services_, u"Kestrum.Jabber.JID");
  auto value = BStr::FromUtf8(text);
  Check(jid->Parse(value.Get()));
  // Text that is no address is refused, never sent on as some other address.
  if (!ReadValue(jid.Get(), &IJID::Validate)) throw UsageError("not a JID: " + text);
  return jid;
}

// The JID is checked here, where the engine's parser is available. A parse failure is rethrown
// with the --jid wording, and a JID without a user or a resource is refused with the same message.
void CliSession::Start() {
  ComPtr<IJID> jid;
  try {
    jid = ParseJID(options_.jid);
  } catch (const UsageError&) {
    throw UsageError("--jid needs USER@SERVER/RESOURCE: " + options_.jid);
  }
  if (ReadUtf8(jid.Get(), &IJID::get_Username).empty() || ReadUtf8(jid.Get(), &IJID::get_Resource).empty())
    throw UsageError("--jid needs USER@SERVER/RESOURCE: " + options_.jid);
  // The --send target is checked before connecting, so a bad JID is a usage error at start-up. The
  // result is dropped, and SendMessage parses the JID again.
  if (options_.sendOne) ParseJID(options_.sendTo);

  client_ = Create<IStanzer>(services_, u"Kestrum.Jabber.Client");
  Check(client_->put_JID(jid.Get()));
  auto password = BStr::FromUtf8(password_);
  Check(client_->put_Password(password.Get()));
  // No port, host or TLS port: the engine finds the server through DNS.
  const bool findServer = !options_.portGiven && !options_.ssl && options_.host.empty();
  // Port 0 asks for the look-up. Otherwise options_.port is used, which ParseOptions has already
  // filled: "--host h" alone connects to h on 5222.
  Check(client_->put_Port(findServer ? 0 : options_.port));
  auto ssl = client_.As<IJCSSLSupport>();
  Check(ssl->put_EnableSSL(ToVariantBool(options_.ssl)));
  Check(client_.As<IJCTrustSupport>()->put_ExtraCAFile(kapi::BStr::FromUtf8(options_.caFile).Get()));
  auto login = client_.As<IJCLoginSupport>();
  Check(login->put_LoginMethod(options_.login == Options::Login::Legacy   ? lmLegacy
                               : options_.login == Options::Login::Modern ? lmModern
                                                                          : lmAutomatic));
  Check(login->put_AllowPlainInClear(ToVariantBool(options_.allowPlainInClear)));
  Check(login->put_ServerHost(BStr::FromUtf8(options_.host).Get()));
  Check(client_.As<IJCResolverSupport>()->put_DnsServer(BStr::FromUtf8(options_.dnsServer).Get()));
  if (options_.proxy.kind != ProxyOption::Kind::None) {
    auto proxy = client_.As<IJCProxySupport>();
    const ProxyType type = options_.proxy.kind == ProxyOption::Kind::Socks4   ? proxySocks4
                           : options_.proxy.kind == ProxyOption::Kind::Socks5 ? proxySocks5
                                                                              : proxyHTTP;
    Check(proxy->put_ProxyType(type));
    auto host = BStr::FromUtf8(options_.proxy.host);
    Check(proxy->put_ProxyServer(host.Get()));
    Check(proxy->put_ProxyPort(options_.proxy.port));
    auto user = BStr::FromUtf8(options_.proxy.user);
    auto secret = BStr::FromUtf8(options_.proxy.password);
    Check(proxy->put_ProxyUsername(user.Get()));
    // The later call decides whether credentials are used: the password when there is one.
    if (!options_.proxy.password.empty()) Check(proxy->put_ProxyPassword(secret.Get()));
    Check(proxy->put_EnableProxy(VARIANT_TRUE));
  }
  // As the program does: services, then roster, after the login itself.
  ComPtr<IJCConnectStep> services, roster;
  Check(client_->GetServicesConnectStep(services.Out()));
  Check(client_->GetRosterConnectStep(roster.Out()));
  Check(client_->RegisterConnectStep(services.Get()));
  Check(client_->RegisterConnectStep(roster.Get()));
  // notifier_ keeps the Notifier alive as IUnknown, and the destructor passes that same pointer to
  // RemoveNotifier.
  auto notifier = kapi::Make<Notifier>(*this);
  notifier_ = notifier->Unknown();
  Check(client_->RegisterNotifier(notifier_.Get()));

  // Lines go out whenever the event loop is about to wait: all that one read from the server
  // made appears at once, at the cost of one write instead of one per line.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { FlushOutput(); });
  else
    flushEachLine_ = true;

  // Standard input is watched by the event loop instead of being read with a blocking call, so
  // engine events keep arriving while no input comes.
  input_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  connect(input_.get(), &QSocketNotifier::activated, this, [this] { ReadInput(); });

  // Connect comes last, when the notifier and the input watch are already in place.
  Check(client_->Connect());
}

void CliSession::Print(std::initializer_list<std::string_view> fields) {
  // Once finished_ is set every later event is dropped, including those the engine delivers while
  // the loop winds down.
  if (finished_) return;
  const auto line = FormatLine(fields);
  std::fwrite(line.data(), 1, line.size(), stdout);
  // The line sits in stdio's buffer until FlushOutput runs.
  outputPending_ = true;
  if (flushEachLine_) FlushOutput();
}

void CliSession::FlushOutput() {
  // aboutToBlock fires on every wait, so fflush is skipped when nothing was printed since the last
  // flush.
  if (!outputPending_) return;
  outputPending_ = false;
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// Standard input

void CliSession::ReadInput() {
  // A line longer than one read spans several reads and is joined in inputBuffer_.
  char buffer[64 * 1024];
  // The notifier said readable, so this one read does not block.
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // No data this time; the notifier fires again when there is some.
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // Zero is end of input, and any other error is handled the same way. The notifier is switched
  // off so it stops firing, a last line without '\n' is still taken, and a Quit is queued behind
  // the commands already waiting.
  if (got <= 0) {
    input_->setEnabled(false);
    if (!inputBuffer_.empty()) Take(std::exchange(inputBuffer_, {}));
    queue_.push_back(Command{Command::Kind::Quit, {}, {}, {}});
    RunQueued();
    return;
  }
  inputBuffer_.append(buffer, static_cast<std::size_t>(got));
  std::size_t newline;
  // Only complete lines are taken, and a partial line waits for the next read. Example: reads
  // "message a@b hi\npres" and then "ence away\n" take "message a@b hi" first and "presence away"
  // later.
  while ((newline = inputBuffer_.find('\n')) != std::string::npos) {
    auto line = inputBuffer_.substr(0, newline);
    inputBuffer_.erase(0, newline + 1);
    Take(line);
  }
  // Before the login this does nothing, and afterwards commands go out as soon as they are read.
  RunQueued();
}

void CliSession::Take(const std::string& line) {
  try {
    // A usage error drops this line only; it is printed and the session goes on.
    for (auto& command : ParseCommand(line)) {
      // Leaving needs no login: a quit typed while still connecting, with nothing waiting
      // before it, ends the run at once instead of after the login.
      if (command.kind == Command::Kind::Quit && !loggedIn_ && queue_.empty() && !quitting_ && !finished_) {
        Quit();
        return;
      }
      // Every other command, quit included, waits in line behind the commands typed before it.
      queue_.push_back(std::move(command));
    }
  } catch (const UsageError& error) {
    std::cerr << DiagnosticLine(error.what()) << std::flush;
  }
}

void CliSession::RunQueued() {
  // Commands wait for the login; a failed login ends the run before they are taken.
  while (loggedIn_ && !quitting_ && !finished_ && !queue_.empty()) {
    auto command = std::move(queue_.front());
    queue_.pop_front();
    try {
      Run(command);
    } catch (const std::exception& error) {
      std::cerr << DiagnosticLine(error.what()) << std::flush;
    }
  }
}

void CliSession::Run(const Command& command) {
  switch (command.kind) {
    case Command::Kind::Message:
      SendMessage(command.jid, command.text);
      break;
    case Command::Kind::Presence: {
      // ParseCommand has already checked the show word, so the optional holds a value.
      const auto choice = *ParseShow(command.show);
      SendPresence(choice.type, choice.show, command.text);
      break;
    }
    case Command::Kind::Subscribe:
      SendPresence(presSubscribe, stNone, {}, command.jid);
      break;
    case Command::Kind::Subscribed:
      SendPresence(presSubscribed, stNone, {}, command.jid);
      break;
    case Command::Kind::Unsubscribe:
      SendPresence(presUnsubscribe, stNone, {}, command.jid);
      break;
    case Command::Kind::Unsubscribed:
      SendPresence(presUnsubscribed, stNone, {}, command.jid);
      break;
    case Command::Kind::Raw: {
      auto data = BStr::FromUtf8(command.text);
      // The XML is passed on without being parsed here.
      Check(client_->SendData(data.Get()));
      break;
    }
    case Command::Kind::Quit:
      Quit();
      break;
  }
}

void CliSession::SendMessage(const std::string& to, const std::string& body) {
  auto message = Create<IJabberMessage>(services_, u"Kestrum.Jabber.Message");
  // A bad address throws before anything is sent, and RunQueued reports it.
  Check(message->put_ToJID(ParseJID(to).Get()));
  Check(message->put_MessageType(mtChat));
  auto text = BStr::FromUtf8(body);
  Check(message->put_Body(text.Get()));
  Check(client_->SendPacket(message.Get()));
}

void CliSession::SendPresence(JabberPresenceType type, JabberShowType show, const std::string& status,
                              const std::string& to) {
  auto presence = Create<IJabberPresence>(services_, u"Kestrum.Jabber.Presence");
  // An empty `to` leaves the presence without an addressee.
  if (!to.empty()) Check(presence->put_ToJID(ParseJID(to).Get()));
  Check(presence->put_PresType(type));
  Check(presence->put_ShowType(show));
  auto text = BStr::FromUtf8(status);
  Check(presence->put_Status(text.Get()));
  Check(client_->SendPacket(presence.Get()));
}

void CliSession::Quit() {
  // Set first, so RunQueued stops and Take no longer takes a second quit as the early-quit case.
  quitting_ = true;
  Check(client_->Disconnect());
  // Queued behind the disconnected event, which is written first.
  QMetaObject::invokeMethod(
      this, [this] { Finish(kExitOK); }, Qt::QueuedConnection);
}

void CliSession::Finish(int status) {
  // The first status wins. After a failed login, a later OnError cannot replace kExitAuthFailed.
  if (finished_) return;
  finished_ = true;
  FlushOutput();
  // Stops reading commands while the event loop exits.
  if (input_) input_->setEnabled(false);
  QCoreApplication::exit(status);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void CliSession::OnConnect() {
  Print({"connect"});
  // The login procedure starts only once the connection is up, and its steps report through
  // OnStepStart and OnStepStatus.
  Check(client_->DoConnectProcedure());
}

void CliSession::OnDisconnect() { Print({"disconnect"}); }

void CliSession::OnError(JCStatus status) {
  Print({"error", StatusName(status)});
  // Any engine error ends the run with the connection-failure status, unless Finish has already
  // chosen a status.
  Finish(kExitConnectionFailed);
}

void CliSession::OnProcedureStart() { Print({"procedure-start"}); }

void CliSession::OnStepStart(const std::string& id) { Print({"step-start", id}); }

void CliSession::OnStepStatus(const std::string& id, JCStatus status) {
  Print({"step-status", id, StatusName(status)});
  // Failures of the other steps are only printed.
  if (status != jcsOK && id == kapi::Utf16ToUtf8(kAuthStep)) {
    // Nothing is written after a failed login.
    Finish(kExitAuthFailed);
    Check(client_->Disconnect());
  }
}

void CliSession::OnProcedureComplete() {
  Print({"procedure-complete"});
  // Set before anything is sent, so the RunQueued call below sends the waiting commands.
  loggedIn_ = true;
  if (!options_.noPresence) SendPresence(presAvailable, stNone, {});
  // With --send the run ends after that one message, and the commands waiting in the queue are
  // never sent.
  if (options_.sendOne) {
    SendMessage(options_.sendTo, options_.sendText);
    Quit();
    return;
  }
  RunQueued();
}

void CliSession::OnText(const std::string& text, bool sent) {
  if (options_.trace) Print({sent ? "sent" : "recv", text});
}

void CliSession::OnMessage(IJabberMessage* message) {
  const auto packetType = ReadValue(message, &IJabberPacket::get_PacketType);
  // An error packet is labelled "error" whatever message type it carries.
  const auto type = packetType == pktError ? std::string("error")
                                           : MessageTypeWord(ReadValue(message, &IJabberMessage::get_MessageType));
  Print({"message", FromText(message), type, ReadUtf8(message, &IJabberMessage::get_Subject),
         ReadUtf8(message, &IJabberMessage::get_Body)});
}

void CliSession::OnPresence(IJabberPresence* presence) {
  Print({"presence", FromText(presence), PresenceTypeWord(ReadValue(presence, &IJabberPresence::get_PresType)),
         ShowWord(ReadValue(presence, &IJabberPresence::get_ShowType)),
         ReadUtf8(presence, &IJabberPresence::get_Status)});
}

void CliSession::OnInfoQuery(IJabberInfoQuery* query) {
  Print({"iq", FromText(query), PacketTypeWord(ReadValue(query, &IJabberPacket::get_PacketType)),
         ReadUtf8(query, &IJabberInfoQuery::get_NameSpace)});
}

void CliSession::OnRosterItem(IJabberRosterItem* item) {
  ComPtr<IJID> jid;
  // A null JID gives an empty JID field through JIDText.
  Check(item->get_JID(jid.Out()));
  Print({"roster", JIDText(jid.Get()), ReadUtf8(item, &IJabberObject::get_Name),
         ReadUtf8(item, &IJabberRosterItem::get_Group),
         SubscriptionWord(ReadValue(item, &IJabberRosterItem::get_Subscription)),
         ReadUtf8(item, &IJabberRosterItem::get_Ask)});
}

}  // namespace cli
