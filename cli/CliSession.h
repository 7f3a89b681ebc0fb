// One kestrum-cli run: the engine's connection, the notifications written as lines, and the
// commands read from standard input.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <memory>
#include <string>

#include "CliOptions.h"
#include "Kestrum_TLB.h"

namespace cli {

// Exit statuses.
constexpr int kExitOK = 0;
constexpr int kExitUsage = 2;
constexpr int kExitAuthFailed = 3;
constexpr int kExitConnectionFailed = 4;

class CliSession : public QObject {
 public:
  CliSession(Options options, std::string password, IKAPIServices* services);
  ~CliSession() override;

  // Sets the connection up and connects; the outcome arrives as notifications. Throws
  // UsageError for a JID that is no account address.
  void Start();

  // Notifications, called by the notifier object.
  void OnConnect();
  void OnDisconnect();
  void OnError(JCStatus status);
  void OnProcedureStart();
  void OnStepStart(const std::string& id);
  void OnStepStatus(const std::string& id, JCStatus status);
  void OnProcedureComplete();
  void OnText(const std::string& text, bool sent);
  bool Tracing() const { return options_.trace; }
  void OnMessage(IJabberMessage* message);
  void OnPresence(IJabberPresence* presence);
  void OnInfoQuery(IJabberInfoQuery* query);
  void OnRosterItem(IJabberRosterItem* item);

 private:
  void Print(std::initializer_list<std::string_view> fields);
  void FlushOutput();
  void ReadInput();
  void Take(const std::string& line);
  void RunQueued();
  void Run(const Command& command);
  void Quit();
  void Finish(int status);
  kapi::ComPtr<IJID> ParseJID(const std::string& text);
  void SendMessage(const std::string& to, const std::string& body);
  void SendPresence(JabberPresenceType type, JabberShowType show, const std::string& status,
                    const std::string& to = {});

  Options options_;
  std::string password_;
  IKAPIServices* services_;
  kapi::ComPtr<IStanzer> client_;
  kapi::ComPtr<IUnknown> notifier_;
  std::unique_ptr<QSocketNotifier> input_;
  std::string inputBuffer_;
  std::deque<Command> queue_;
  bool loggedIn_ = false;
  bool quitting_ = false;
  bool finished_ = false;
  bool outputPending_ = false;  // lines written but not yet flushed
  bool flushEachLine_ = false;  // without an event loop to tell when it waits
};

}  // namespace cli
