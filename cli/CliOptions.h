// kestrum-cli's command line and standard-input commands.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// A command line or command that cannot be used; what() says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ProxyOption {
  enum class Kind { None, Socks4, Socks5, Http } kind = Kind::None;
  std::string host;
  std::uint16_t port = 0;
  std::string user, password;
};

struct Options {
  bool help = false;
  std::string jid;
  std::uint16_t port = 0;  // after parsing: the given port, else 5222, or 5223 with --ssl
  bool portGiven = false;
  bool ssl = false;
  enum class Login { Automatic, Legacy, Modern } login = Login::Automatic;
  std::string host;       // connect here instead of the JID's domain
  std::string dnsServer;  // "ADDRESS[:PORT]" asked for the SRV records; empty: the system's
  bool allowPlainInClear = false;
  std::string caFile;
  ProxyOption proxy;
  bool trace = false;
  bool noPresence = false;
  std::string passwordFile;
  bool sendOne = false;
  std::string sendTo, sendText;
};

// Throws UsageError. The JID's form is checked by the caller, which has the engine's parser.
Options ParseOptions(const std::vector<std::string>& args);
// The CA file and the password file must be readable regular files; throws UsageError. Run
// before anything is read or connected.
void CheckOptionFiles(const Options& options);
// SCHEME://[USER:PASS@]HOST:PORT with SCHEME socks4, socks5 or http; %XX escapes in USER
// and PASS are decoded.
ProxyOption ParseProxy(const std::string& text);
std::string HelpText();

struct Command {
  enum class Kind { Message, Presence, Subscribe, Subscribed, Unsubscribe, Unsubscribed, Raw, Quit } kind;
  std::string jid;   // message and subscription commands
  std::string show;  // presence
  std::string text;  // message text, presence status, raw XML
};

// One line of standard input; empty lines are no command (nothing returned). Throws UsageError.
std::vector<Command> ParseCommand(const std::string& line);

}  // namespace cli
