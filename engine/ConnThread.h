// TConnThread, the reader of one connection: connects, opens the stream, then hands every
// received chunk to the owner thread as a posted event. It blocks in poll() while nothing
// arrives, so an idle connection costs no processor time.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "EventWindow.h"
#include "net/ChannelBinding.h"
#include "net/ConnectOptions.h"
#include "net/FirstElement.h"
#include "net/StreamHeader.h"

namespace stanzer {

namespace net {
class Transport;
}

// Where a reader posts its events. The connection cuts the line before it lets go of a reader
// whose later events it does not want (and before the window goes), so a reader never posts
// into a window that is gone.
class ReaderSink {
 public:
  ReaderSink(StanzerEventWindow* window, StanzerEventWindow::Reader reader) : window_(window), reader_(reader) {}

  void Connected(std::u16string streamID);
  void Disconnected();
  void Data(std::u16string text);
  void Error(JCStatus status, std::string reason);
  void Cut();

 private:
  std::mutex lock_;
  StanzerEventWindow* window_;
  StanzerEventWindow::Reader reader_;
};

class TConnThread {
 public:
  // server is the host named in the stream header; options say where to connect and how.
  // A versioned stream (version='1.0') waits for the server's features and takes up STARTTLS
  // when they offer it, before the stream counts as open; the features then come first in
  // the data, before the connected event.
  TConnThread(net::ConnectOptions options, std::string server, std::shared_ptr<ReaderSink> sink,
              bool versioned = false);
  // Stops the reader without a disconnected event, if it still runs.
  ~TConnThread();
  TConnThread(const TConnThread&) = delete;
  TConnThread& operator=(const TConnThread&) = delete;

  void Start();
  // True from the moment the server's stream header has been read until the connection closes.
  bool IsOpen() const { return open_; }
  // Once open: the server answered a versioned header with one (its features came first in
  // the data); the stream is under TLS (a TLS port, or STARTTLS).
  bool Versioned() const { return negotiated_; }
  bool Encrypted() const { return encrypted_; }
  // What a SCRAM login can bind to: the TLS session's channel bindings, none without TLS.
  std::vector<net::ChannelBinding> ChannelBindings() const;
  // Writes what the socket takes now and leaves the rest to the reader; never waits. False when
  // the connection is closed or closing (nothing is sent then); throws when writing fails or
  // the send queue is full.
  bool Write(std::string_view bytes);
  // An orderly end: text already sent is written out (for a short while at most), then the
  // reader closes the socket and posts the disconnected event. Returns once the reader has
  // finished.
  void Stop();
  // Ends the reader with no event at all.
  void Abandon();
  // Like Stop, writing out what was sent (a stream error we end with), but with no event.
  void StopSilently();
  std::string LocalAddress() const;

 private:
  void Run();
  void Receive(std::string_view bytes);
  // The domain's servers from its SRV records (else the domain on 5222), tried in turn.
  void ConnectToDomain();
  // The versioned opening: features read, STARTTLS done when offered. Returns the text
  // received after the stream header that is in force, features first.
  std::string Negotiate(net::StreamOpening opening);
  net::SplitElement ReadElement(std::string& received, const std::string& what);

  net::ConnectOptions options_;
  std::string server_;
  bool versioned_ = false;
  std::string currentStreamID_;  // of the stream after STARTTLS
  std::shared_ptr<ReaderSink> sink_;
  std::shared_ptr<net::Transport> transport_;
  std::atomic<bool> open_{false};
  std::atomic<bool> negotiated_{false};
  std::atomic<bool> encrypted_{false};
  std::thread thread_;
  // Used by the reader thread only.
  class StreamState;
  std::unique_ptr<StreamState> stream_;
};

}  // namespace stanzer
