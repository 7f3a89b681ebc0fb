/*
 * Turns kestrum-cli's command line into Options and each line of standard input into Commands, and
 * throws UsageError for anything that cannot be used. ParseOptions walks the arguments once and
 * hands port, proxy and DNS-server values to the helpers. It then refuses combinations that would
 * leave an option unused, and fills in the default port. CheckOptionFiles is a separate step that
 * looks at the file system. ParseCommand splits a line with FirstWord and matches its first word
 * against the command names. HelpText describes the options, the commands and the output format.
 */
#include "CliOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <charconv>

#include "CliText.h"

namespace cli {

namespace {

// from_chars has to consume the whole text. "80x" fails the end check, and an empty text or a
// leading '+', '-' or space fails in from_chars itself. "0" and "70000" fail the range check,
// while "65535" gives 65535.
std::uint16_t ParsePort(const std::string& text, const char* what) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
    throw UsageError(std::string("not a port number for ") + what + ": " + text);
  return static_cast<std::uint16_t>(value);
}

// ADDRESS[:PORT] with a numeric address, IPv6 in brackets when a port follows; what the engine
// hands to its resolver library, checked here so that a typo is a usage error.
std::string ParseDnsServer(const std::string& text) {
  std::string address = text;
  std::string port;
  // Bracketed form: "[::1]:5300" gives address "::1" and port "5300", "[::1]" gives only the
  // address, and "[::1]x" is refused.
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos) throw UsageError("--dns-server: no closing bracket in " + text);
    address = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') throw UsageError("--dns-server takes ADDRESS[:PORT], not " + text);
      port = text.substr(close + 2);
    }
  } else if (const auto colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    address = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  // 16 bytes hold an IPv6 address, the larger of the two forms inet_pton can write.
  unsigned char bytes[16];
  // inet_pton returns 1 only for a numeric address of the given family, so host names are refused.
  if (inet_pton(AF_INET, address.c_str(), bytes) != 1 && inet_pton(AF_INET6, address.c_str(), bytes) != 1)
    throw UsageError("--dns-server takes a numeric address (ADDRESS[:PORT]), not " + text);
  // Called only for its check. The text is returned unchanged, port included.
  if (!port.empty()) ParsePort(port, "--dns-server");
  return text;
}

// Each %XX becomes one byte, so "a%40b" gives "a@b". A '%' without two hex digits after it is kept
// as it is: "50%", "%zz" and "%0x" pass through.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      unsigned value = 0;
      const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      if (error == std::errc() && end == text.data() + i + 3) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Splits at the first run of spaces: the first word and the rest.
std::pair<std::string, std::string> FirstWord(const std::string& text) {
  // Empty or all-space text gives two empty strings. "  msg  a b " gives {"msg", "a b "}: only the
  // spaces before the rest are dropped. Tabs do not separate words.
  const auto start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  const auto end = text.find(' ', start);
  if (end == std::string::npos) return {text.substr(start), {}};
  const auto rest = text.find_first_not_of(' ', end);
  return {text.substr(start, end - start), rest == std::string::npos ? std::string() : text.substr(rest)};
}

// A FIFO or a device would block or never end; a directory has no text to read.
bool IsReadableRegularFile(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file passes.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Opening the file tests read permission as this process actually holds it, which stat alone
  // does not show.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

ProxyOption ParseProxy(const std::string& text) {
  ProxyOption proxy;
  const auto schemeEnd = text.find("://");
  if (schemeEnd == std::string::npos) throw UsageError("a proxy is given as SCHEME://[USER:PASS@]HOST:PORT: " + text);
  const auto scheme = text.substr(0, schemeEnd);
  if (scheme == "socks4")
    proxy.kind = ProxyOption::Kind::Socks4;
  else if (scheme == "socks5")
    proxy.kind = ProxyOption::Kind::Socks5;
  else if (scheme == "http")
    proxy.kind = ProxyOption::Kind::Http;
  else
    throw UsageError("unknown proxy kind (socks4, socks5 or http): " + scheme);
  std::string rest = text.substr(schemeEnd + 3);
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // rfind means only the last '@' ends the credentials, so an '@' inside the password may stay
  // unescaped.
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    const auto credentials = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // The user ends at the first ':', so a colon inside the user has to be written %3A, while the
    // password may hold colons. Decoding comes after the split, so an escaped colon never splits.
    const auto colon = credentials.find(':');
    proxy.user = PercentDecode(credentials.substr(0, colon));
    if (colon != std::string::npos) proxy.password = PercentDecode(credentials.substr(colon + 1));
  }
  // rfind keeps the colons of a bracketed IPv6 host inside the host. A colon at position 0 means
  // an empty host, and an empty port fails in ParsePort.
  const auto colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0) throw UsageError("the proxy needs HOST:PORT: " + text);
  proxy.host = rest.substr(0, colon);
  // Brackets are stripped only when there is something between them, so "[]" is not turned into an
  // empty host.
  if (proxy.host.size() > 2 && proxy.host.front() == '[' && proxy.host.back() == ']')
    proxy.host = proxy.host.substr(1, proxy.host.size() - 2);
  proxy.port = ParsePort(rest.substr(colon + 1), "the proxy");
  return proxy;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool portGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& arg = args[i];
    // Moves i onto the value, so the loop's ++i goes on to the next option. A value is taken as it
    // stands even when it starts with "--": "--jid --ssl" sets the JID to "--ssl". When an option
    // is repeated, the last value wins.
    auto value = [&](const char* name) -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
      return args[++i];
    };
    // --help does not stop the loop, so an unknown argument after it still throws. Only the checks
    // after the loop are skipped.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--jid") {
      options.jid = value("--jid");
    } else if (arg == "--port") {
      options.port = ParsePort(value("--port"), "--port");
      portGiven = true;
    } else if (arg == "--ssl") {
      options.ssl = true;
    } else if (arg == "--login") {
      const auto& method = value("--login");
      if (method == "auto")
        options.login = Options::Login::Automatic;
      else if (method == "legacy")
        options.login = Options::Login::Legacy;
      else if (method == "modern")
        options.login = Options::Login::Modern;
      else
        throw UsageError("--login takes auto, legacy or modern, not " + method);
    } else if (arg == "--host") {
      options.host = value("--host");
      if (options.host.empty()) throw UsageError("--host needs a host name or address");
    } else if (arg == "--dns-server") {
      options.dnsServer = ParseDnsServer(value("--dns-server"));
    } else if (arg == "--allow-plain-in-clear") {
      options.allowPlainInClear = true;
    } else if (arg == "--ca-file") {
      options.caFile = value("--ca-file");
    } else if (arg == "--proxy") {
      options.proxy = ParseProxy(value("--proxy"));
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--no-presence") {
      options.noPresence = true;
    } else if (arg == "--password-file") {
      options.passwordFile = value("--password-file");
    } else if (arg == "--send") {
      // Two values in order, the JID and then the text. The text is a single argument, so a
      // message of several words has to be quoted.
      options.sendOne = true;
      options.sendTo = value("--send");
      options.sendText = value("--send");
    } else if (arg == "--password") {
      throw UsageError("the password is never taken from the command line (use KESTRUM_PASSWORD or --password-file)");
    } else {
      throw UsageError("unknown argument: " + arg);
    }
  }
  // Returns before the required-JID check, so "--help" works on its own. The port is then left
  // unfilled.
  if (options.help) return options;
  if (options.jid.empty()) throw UsageError("--jid USER@SERVER/RESOURCE is required");
  // Without TLS there is no certificate to check, and the file would be silently unused.
  if (!options.caFile.empty() && !options.ssl && options.login == Options::Login::Legacy)
    throw UsageError("--ca-file needs --ssl or a login that can use STARTTLS");
  // The look-up runs only when nothing else says where to go; the option would be silently unused.
  if (!options.dnsServer.empty() && (portGiven || options.ssl || !options.host.empty()))
    throw UsageError("--dns-server is for the SRV look-up, which --host, --port and --ssl skip");
  // Kept so that the session can tell a chosen port from the default one.
  options.portGiven = portGiven;
  // The default is 5223 with --ssl and 5222 without. A port that was given is kept even with
  // --ssl.
  if (!portGiven) options.port = options.ssl ? 5223 : 5222;
  return options;
}

void CheckOptionFiles(const Options& options) {
  // The pairs hold references to the option strings. An empty path means the option was not given
  // and is skipped.
  const std::pair<const std::string&, const char*> files[] = {
      {options.caFile, "the CA file"},
      {options.passwordFile, "the password file"},
  };
  for (const auto& [path, what] : files) {
    if (path.empty()) continue;
    if (!IsReadableRegularFile(path)) throw UsageError(std::string(what) + " is no readable regular file: " + path);
  }
}

std::vector<Command> ParseCommand(const std::string& line) {
  std::string text = line;
  // Drops one trailing carriage return, so lines with CRLF endings parse like LF ones.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  const auto [word, rest] = FirstWord(text);
  // A blank or all-space line gives an empty vector, not an error.
  if (word.empty()) return {};
  static const std::pair<const char*, Command::Kind> kSubscriptions[] = {
      {"subscribe", Command::Kind::Subscribe},
      {"subscribed", Command::Kind::Subscribed},
      {"unsubscribe", Command::Kind::Unsubscribe},
      {"unsubscribed", Command::Kind::Unsubscribed},
  };
  if (word == "message") {
    const auto [jid, body] = FirstWord(rest);
    // Only the JID is required, so "message a@b" sends an empty body.
    if (jid.empty()) throw UsageError("message JID TEXT...");
    return {Command{Command::Kind::Message, jid, {}, body}};
  }
  if (word == "presence") {
    const auto [show, status] = FirstWord(rest);
    // The show word is checked here, which lets Run dereference ParseShow's result without testing
    // it.
    if (!ParseShow(show))
      throw UsageError("presence SHOW [STATUS...], SHOW one of available chat away xa dnd invisible unavailable");
    return {Command{Command::Kind::Presence, {}, show, status}};
  }
  // Whole-word comparison, so "subscribed" never matches "subscribe". A second word after the JID
  // is refused.
  for (const auto& [name, kind] : kSubscriptions) {
    if (word != name) continue;
    const auto [jid, extra] = FirstWord(rest);
    if (jid.empty() || !extra.empty()) throw UsageError(std::string(name) + " JID");
    return {Command{kind, jid, {}, {}}};
  }
  if (word == "raw") {
    if (rest.empty()) throw UsageError("raw XML...");
    // The rest is kept as typed, inner spaces included.
    return {Command{Command::Kind::Raw, {}, {}, rest}};
  }
  // Anything after "quit" is ignored.
  if (word == "quit") return {Command{Command::Kind::Quit, {}, {}, {}}};
  throw UsageError("unknown command: " + word);
}

// The defaults, output lines and exit statuses described here are produced by ParseOptions and
// CliSession and must be kept in step with them.
std::string HelpText() {
  return R"(Usage: kestrum-cli --jid USER@SERVER/RESOURCE [options]

A headless Jabber client on the same components as Kestrum, for scripts, bots and tests.

Options:
  --jid USER@SERVER/RESOURCE  the account and the resource to log in with (required)
  --port N                    server port; 5222 with --host, 5223 with --ssl; without
                              any of them the domain's DNS SRV records say where to
                              connect (_xmpps-client._tcp, then _xmpp-client._tcp), and
                              the domain itself on 5222 is tried last
  --ssl                       connect over TLS (the TLS-wrapped port); the server's
                              certificate chain and name are checked against the system's
                              trust store
  --ca-file FILE              also trust this CA or certificate file (PEM), for --ssl
                              and for STARTTLS
  --login METHOD              auto (default): SASL when the server offers it, else the
                              old jabber:iq:auth login; legacy: jabber:iq:auth only, on a
                              stream without version; modern: SASL only. STARTTLS is used
                              whenever the server offers it (not with legacy)
  --host HOST                 connect to HOST instead of the JID's domain; the stream
                              and the certificate check still name the domain
  --dns-server ADDRESS[:PORT] ask this DNS server (numeric address, IPv6 in brackets
                              with a port) for the SRV records instead of the system's
  --allow-plain-in-clear      let SASL PLAIN send the password on a stream without TLS
  --proxy URL                 connect through a proxy:
                              socks4://HOST:PORT, socks5://[USER:PASS@]HOST:PORT or
                              http://[USER:PASS@]HOST:PORT (HTTP CONNECT, Basic credentials)
  --trace                     also write every text sent and received ("sent", "recv");
                              passwords, digests and SASL exchanges are shown as
                              asterisks
  --no-presence               send no available presence after the login
  --send JID TEXT             send this one chat message after the login, then quit
  --password-file FILE        read the password from the first line of FILE (a regular
                              file)
  --help                      this text

The password comes from the environment variable KESTRUM_PASSWORD, else from
--password-file, else from a prompt when standard input is a terminal. It is never
taken from the command line.

The client connects, logs in (authentication, services, roster), sends an available
presence unless --no-presence is given, then reads commands from standard input, one
a line:
  message JID TEXT...          a chat message
  presence SHOW [STATUS...]    SHOW: available chat away xa dnd invisible unavailable
  subscribe JID                ask to see JID's presence
  subscribed JID               allow JID to see ours
  unsubscribe JID              stop seeing JID's presence
  unsubscribed JID             stop JID from seeing ours
  raw XML...                   send XML as it stands
  quit                         disconnect in order and leave
Commands given before the login has completed wait for it. The end of input counts as
quit, taken once the login has completed or failed.

Standard output has one line per event, its fields separated by a tab; a tab, line
break or backslash inside a field is written \t, \n, \\ (a carriage return \r), any
other control character as \xHH or, from U+0080 to U+009F, \u00HH, and a byte that is
no UTF-8 as \xHH:
  connect
  disconnect
  error STATUS
  procedure-start
  step-start ID
  step-status ID STATUS
  procedure-complete
  roster JID NAME GROUP SUBSCRIPTION ASK
  presence FROM TYPE SHOW STATUS
  message FROM TYPE SUBJECT BODY
  iq FROM TYPE NAMESPACE
  sent TEXT                    (with --trace)
  recv TEXT                    (with --trace)
STATUS is a JCStatus name (jcsOK, jcsAuthBadPassword, jcsCommError, ...). TYPE, SHOW
and SUBSCRIPTION are the protocol's words (available, unavailable, subscribe, ...;
none, chat, away, xa, dnd; none, from, to, both, remove; normal, chat, groupchat,
headline, error). Diagnostics go to standard error, with control characters other than
tab and line break escaped in the same way.

Exit status:
  0  after an orderly quit
  2  usage error (also: a JID that is no address, --ca-file with neither --ssl nor
     STARTTLS (--login legacy), a CA or password file that is no readable regular file)
  3  authentication failed
  4  connection failure (unknown host, refused, TLS failure, stream error, lost connection)
)";
}

}  // namespace cli
