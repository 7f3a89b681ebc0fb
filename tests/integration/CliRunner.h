// Runs kestrum-cli as its own process and reads its notification lines, for the tests that
// talk to real servers. Waits have generous limits only so that a fault cannot hang a run.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace conntest {

// KEY=VALUE lines of the test servers' .env files (all of them, merged).
std::map<std::string, std::string> ServerSettings();
std::string ServerSetting(const std::string& key);
// The test ejabberd's client port.
inline std::string Port() { return ServerSettings().at("EJABBERD_C2S_PORT"); }
std::string ServersDir();
// The certificate of the authority that signed the servers' certificates.
std::string CaFile();
// Registers a fresh account on the test ejabberd (password USER-pass) and returns USER.
std::string RegisterEjabberdAccount(const std::string& prefix);

class ProcessRunner {
 public:
  virtual ~ProcessRunner();
  // Waits until a line satisfies match; false when the process ended or the limit passed first.
  bool WaitForLine(const std::function<bool(const std::string&)>& match, int limitMs = 30000);
  bool WaitForLine(const std::string& exact, int limitMs = 30000);
  void Write(const std::string& line);
  void CloseInput();
  // The exit status, or -1 when it has not ended within the limit (it is killed then).
  int Finish(int limitMs = 30000);
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string Stderr() const { return stderr_; }

 protected:
  void Launch(const QString& program, const QStringList& args, const QProcessEnvironment& env);
  void Pump(int waitMs);

  QProcess process_;
  std::vector<std::string> lines_;
  std::string partial_;
  std::string stderr_;
};

class CliRunner : public ProcessRunner {
 public:
  // Starts kestrum-cli with args; the password goes through the environment (none when empty).
  CliRunner(const std::vector<std::string>& args, const std::string& password);

  // The notification lines, without the trace.
  std::vector<std::string> Events() const;
  // The text of the "sent" trace lines.
  std::vector<std::string> Sent() const;

 private:
  QTemporaryDir home_;
};

// A login that runs through to the end, as the connect steps report it.
extern const std::vector<std::string> kFullLogin;
// The connection and procedure lines only, in order.
std::vector<std::string> ProcedureLines(const std::vector<std::string>& events);

// Splits a line at its tabs.
std::vector<std::string> Fields(const std::string& line);

}  // namespace conntest
