/*
 * Runs one server connection on its own thread. It finds and connects to a server, sends the
 * stream header, and negotiates STARTTLS when a versioned stream offers it. It then reads until
 * the connection ends, turning bytes into text and stream-error elements into failures. Every
 * outcome goes through a ReaderSink, which posts it to the event window tagged with the reader
 * number until Cut detaches it; after that, events are dropped. Stop, StopSilently and Abandon
 * differ in whether what was written is flushed and whether an event still gets out.
 */
#include "ConnThread.h"

#include <optional>
#include <random>
#include <stdexcept>

#include "ReceivedText.h"
#include "kapi/Utf.h"
#include "net/Resolver.h"
#include "net/StreamHeader.h"
#include "net/Transport.h"

namespace stanzer {

namespace {

// The server ended the stream with an error element.
class StreamErrorReceived : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Only a missing host and a reset connection get their own status; any other transport failure
// becomes jcsCommError.
JCStatus StatusOf(net::TransportFailure failure) {
  switch (failure) {
    case net::TransportFailure::HostNotFound:
      return jcsCommHostNotFound;
    case net::TransportFailure::ConnectionReset:
      return jcsCommConnectionResetByPeer;
    // A silent server is a connection failure like any other.
    default:
      return jcsCommError;
  }
}

}  // namespace

// Every post takes the lock that Cut takes, so once Cut has returned, no event from this reader
// reaches the window.
void ReaderSink::Connected(std::u16string streamID) {
  std::lock_guard guard(lock_);
  if (window_) window_->PostConnected(reader_, std::move(streamID));
}
void ReaderSink::Disconnected() {
  std::lock_guard guard(lock_);
  if (window_) window_->PostDisconnected(reader_);
}
void ReaderSink::Data(std::u16string text) {
  std::lock_guard guard(lock_);
  if (window_) window_->PostData(reader_, std::move(text));
}
void ReaderSink::Error(JCStatus status, std::string reason) {
  std::lock_guard guard(lock_);
  if (window_) window_->PostError(reader_, status, std::move(reason));
}
void ReaderSink::Cut() {
  std::lock_guard guard(lock_);
  window_ = nullptr;
}

class TConnThread::StreamState {
 public:
  ReceivedTextDecoder decoder;
  StreamErrorWatch errors;
};

TConnThread::TConnThread(net::ConnectOptions options, std::string server, std::shared_ptr<ReaderSink> sink,
                         bool versioned)
    : options_(std::move(options)),
      server_(std::move(server)),
      versioned_(versioned),
      sink_(std::move(sink)),
      transport_(std::make_shared<net::Transport>()),
      stream_(std::make_unique<StreamState>()) {}

TConnThread::~TConnThread() { Abandon(); }

void TConnThread::Start() {
  thread_ = std::thread([this] { Run(); });
}

// Returns false while the stream is not open, after the transport is closed, or when the send is
// cancelled. Other transport errors propagate to the caller.
bool TConnThread::Write(std::string_view bytes) {
  if (!open_ || transport_->IsClosed()) return false;
  try {
    transport_->Send(bytes);
  } catch (const net::TransportError& error) {
    if (error.failure() == net::TransportFailure::Cancelled) return false;
    throw;
  }
  return true;
}

void TConnThread::Stop() {
  // What is written just before an orderly end (the closing tag, a last presence) should reach
  // the server, but a server that takes nothing must not hold the user up for long.
  constexpr std::int32_t kLastWordsStallMs = 2000;
  // The exchange closes Write to everyone from here on, and only the caller that saw the stream
  // open asks for a flush.
  const bool wasOpen = open_.exchange(false);
  if (wasOpen)
    transport_->CloseAfterSending(kLastWordsStallMs, options_.sendTimeoutMs);
  else
    transport_->Close();
  // Waits for Run to finish. Run posts its own disconnected or error event unless the sink has
  // been cut.
  if (thread_.joinable()) thread_.join();
  // Closes a second time so the transport ends up closed on both branches, including after a
  // flush.
  transport_->Close();
}

// Cutting first means the orderly close still flushes, but Run's disconnected event is dropped.
void TConnThread::StopSilently() {
  sink_->Cut();
  Stop();
}

// No flush: the transport is closed at once, and the join waits for Run to notice.
void TConnThread::Abandon() {
  sink_->Cut();
  open_ = false;
  transport_->Close();
  if (thread_.joinable()) thread_.join();
}

std::vector<net::ChannelBinding> TConnThread::ChannelBindings() const { return transport_->ChannelBindings(); }

std::string TConnThread::LocalAddress() const { return transport_->LocalAddress(); }

void TConnThread::Receive(std::string_view bytes) {
  // The decoder may hold an incomplete tail of bytes, so a chunk can yield no text yet.
  auto text = stream_->decoder.Decode(bytes);
  if (text.empty()) return;
  if (const auto at = stream_->errors.Find(text); at != std::u16string_view::npos) {
    // The stanzas before the error are delivered first.
    if (at > 0) sink_->Data(text.substr(0, at));
    // Thrown up to Run, which reports it as jcsCommStreamError.
    throw StreamErrorReceived("the server ended the stream: " +
                              kapi::Utf16ToUtf8(std::u16string_view(text).substr(at)));
  }
  sink_->Data(std::move(text));
}

void TConnThread::ConnectToDomain() {
  net::CheckHostName(options_.host);
  std::random_device device;
  std::mt19937 random(device());
  // Draws uniformly from 0 to total, with both ends included.
  const auto pick = [&](std::uint32_t total) { return std::uniform_int_distribution<std::uint32_t>(0, total)(random); };
  const auto targets = net::ServerTargets(
      options_.host,
      [&](const std::string& name) { return transport_->LookupSrv(name, options_.dnsServer, options_.phaseTimeoutMs); },
      pick);
  std::optional<net::TransportError> last;
  for (const auto& target : targets) {
    auto options = options_;
    options.host = target.host;
    options.port = target.port;
    options.findServer = false;
    // A target flagged for direct TLS forces TLS even when the account did not ask for it.
    options.tls.enabled = options_.tls.enabled || target.directTls;
    // Whatever host serves it, the certificate must name the domain.
    options.tls.serverName = server_;
    try {
      transport_->Connect(options);
      // The options that worked replace options_, so Run's check of whether the connection is
      // encrypted sees the chosen target's TLS setting.
      options_ = std::move(options);
      return;
    } catch (const net::TransportError& error) {
      if (error.failure() == net::TransportFailure::Cancelled) throw;
      last = error;
    }
  }
  throw *last;
}

// Reads chunks until received starts with a complete element. It returns that element and leaves
// what follows it in received; a stream:error element is thrown instead.
net::SplitElement TConnThread::ReadElement(std::string& received, const std::string& what) {
  for (;;) {
    if (auto element = net::TakeFirstElement(received)) {
      received = std::move(element->rest);
      if (element->name == "stream:error")
        throw StreamErrorReceived("the server ended the stream: " + element->element);
      return *std::move(element);
    }
    received += transport_->ReadChunk(what);
  }
}

// Returns the features element plus any bytes after it, as the start of stream text. When STARTTLS
// is used, the stream ID comes from the header sent over TLS.
std::string TConnThread::Negotiate(net::StreamOpening opening) {
  std::string received = std::move(opening.rest);
  auto features = ReadElement(received, "the server's stream features");
  // STARTTLS on a TLS-wrapped port makes no sense; a server that offers it there is ignored.
  if (options_.tls.enabled || !net::OffersStartTls(features.element)) {
    currentStreamID_ = opening.id;
    return features.element + received;
  }
  transport_->Send("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
  auto answer = ReadElement(received, "the server's answer to STARTTLS");
  // Bytes after proceed arrived in the clear before the handshake, so they are refused rather than
  // mixed into the secured stream.
  if (answer.name != "proceed" || !received.empty())
    throw StreamErrorReceived("the server did not go ahead with TLS: " + answer.element);
  // The certificate must name the account's domain, whichever host was connected to.
  transport_->StartTls(options_.tls, server_);
  encrypted_ = true;
  transport_->Send(net::BuildStreamHeader(server_, true));
  auto secured = transport_->ReadStreamHeader();
  currentStreamID_ = secured.id;
  received = std::move(secured.rest);
  features = ReadElement(received, "the server's stream features");
  return features.element + received;
}

void TConnThread::Run() {
  try {
    if (options_.findServer)
      ConnectToDomain();
    else
      transport_->Connect(options_);
    transport_->Send(net::BuildStreamHeader(server_, versioned_));
    auto opening = transport_->ReadStreamHeader();
    const auto streamID = opening.id;
    std::string rest;
    encrypted_ = options_.tls.enabled;
    // Negotiation runs only when this side sent a versioned header and the server answered with a
    // version.
    if (versioned_ && !opening.version.empty()) {
      rest = Negotiate(std::move(opening));
      negotiated_ = true;
    } else {
      rest = std::move(opening.rest);
    }
    // Set before any text or the connected event is posted, so a reply written in response to
    // either can be sent.
    open_ = true;
    // Whatever came with the header (features, an early stream error) is part of the stream;
    // the features are there before anyone acts on the connected event.
    if (!rest.empty()) Receive(rest);
    // Uses the ID of the stream restarted over TLS when there is one, otherwise the first header's
    // ID.
    sink_->Connected(kapi::Utf8ToUtf16(currentStreamID_.empty() ? streamID : currentStreamID_));
    // Returns when the read loop ends without an exception, which is treated as an orderly
    // disconnect.
    transport_->ReadLoop([this](std::string chunk) { Receive(chunk); });
    open_ = false;
    sink_->Disconnected();
    return;
  } catch (const net::TransportError& error) {
    open_ = false;
    if (error.failure() == net::TransportFailure::Cancelled) {
      // Told to stop while connecting or writing: an orderly end all the same.
      sink_->Disconnected();
      return;
    }
    sink_->Error(StatusOf(error.failure()), error.what());
  } catch (const StreamErrorReceived& error) {
    open_ = false;
    sink_->Error(jcsCommStreamError, error.what());
  } catch (const std::exception& error) {
    open_ = false;
    sink_->Error(jcsCommError, error.what());
  }
  // Only the failure paths reach this point; the successful paths leave closing the transport to
  // Stop or Abandon.
  transport_->Close();
}

}  // namespace stanzer
