#include "CliRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace conntest {

std::string ServersDir() {
  const char* dir = std::getenv("KESTRUM_SERVERS_DIR");
  if (!dir) throw std::runtime_error("KESTRUM_SERVERS_DIR is not set");
  return dir;
}

std::map<std::string, std::string> ServerSettings() {
  std::map<std::string, std::string> settings;
  for (const char* name : {"ejabberd.env", "prosody.env", "proxies.env", "ejabberd-default.env", "prosody-default.env",
                           "prosody-tls12.env"}) {
    std::ifstream file(ServersDir() + "/" + name);
    std::string line;
    while (std::getline(file, line)) {
      const auto equals = line.find('=');
      if (equals != std::string::npos) settings[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return settings;
}

std::string ServerSetting(const std::string& key) { return ServerSettings().at(key); }

std::string CaFile() { return ServersDir() + "/ca/ca.pem"; }

std::string RegisterEjabberdAccount(const std::string& prefix) {
  static int counter = 0;
  const std::string user =
      prefix + std::to_string(QCoreApplication::applicationPid()) + "x" + std::to_string(++counter);
  QProcess ctl;
  ctl.start(QStringLiteral(KESTRUM_SERVER_SCRIPTS "/ejabberd.sh"),
            {QStringLiteral("register"), QString::fromStdString(ServersDir()), QString::fromStdString(user),
             QString::fromStdString(user + "-pass")});
  if (!ctl.waitForFinished(120000) || ctl.exitCode() != 0)
    throw std::runtime_error("could not register " + user + ": " + ctl.readAllStandardError().toStdString());
  return user;
}

const std::vector<std::string> kFullLogin = {
    "connect",
    "procedure-start",
    "step-start\tKestrum.Jabber.Auth",
    "step-status\tKestrum.Jabber.Auth\tjcsOK",
    "step-start\tKestrum.Jabber.Services",
    "step-status\tKestrum.Jabber.Services\tjcsOK",
    "step-start\tKestrum.Jabber.Roster",
    "step-status\tKestrum.Jabber.Roster\tjcsOK",
    "procedure-complete",
};

std::vector<std::string> ProcedureLines(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const auto& line : events)
    if (line == "connect" || line.rfind("procedure-", 0) == 0 || line.rfind("step-", 0) == 0) out.push_back(line);
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

ProcessRunner::~ProcessRunner() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

void ProcessRunner::Launch(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  process_.setProcessEnvironment(env);
  process_.start(program, args);
  if (!process_.waitForStarted(10000)) throw std::runtime_error("could not start " + program.toStdString());
}

void ProcessRunner::Pump(int waitMs) {
  if (process_.state() != QProcess::NotRunning) process_.waitForReadyRead(waitMs);
  partial_ += process_.readAllStandardOutput().toStdString();
  stderr_ += process_.readAllStandardError().toStdString();
  std::size_t newline;
  while ((newline = partial_.find('\n')) != std::string::npos) {
    lines_.push_back(partial_.substr(0, newline));
    partial_.erase(0, newline + 1);
  }
}

bool ProcessRunner::WaitForLine(const std::function<bool(const std::string&)>& match, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  std::size_t checked = 0;
  for (;;) {
    for (; checked < lines_.size(); ++checked)
      if (match(lines_[checked])) return true;
    if (deadline.hasExpired()) return false;
    if (process_.state() == QProcess::NotRunning) {
      Pump(0);
      if (checked == lines_.size()) return false;
      continue;
    }
    Pump(100);
  }
}

bool ProcessRunner::WaitForLine(const std::string& exact, int limitMs) {
  return WaitForLine([&](const std::string& line) { return line == exact; }, limitMs);
}

void ProcessRunner::Write(const std::string& line) {
  process_.write((line + "\n").c_str());
  process_.waitForBytesWritten(5000);
}

void ProcessRunner::CloseInput() { process_.closeWriteChannel(); }

int ProcessRunner::Finish(int limitMs) {
  QDeadlineTimer deadline(limitMs);
  while (process_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    Pump(100);
    process_.waitForFinished(100);
  }
  Pump(0);
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
    return -1;
  }
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

CliRunner::CliRunner(const std::vector<std::string>& args, const std::string& password) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("KESTRUM_PASSWORD"));
  if (!password.empty()) env.insert(QStringLiteral("KESTRUM_PASSWORD"), QString::fromStdString(password));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path());
  QStringList list;
  for (const auto& arg : args) list << QString::fromStdString(arg);
  Launch(QStringLiteral(KESTRUM_CLI), list, env);
}

std::vector<std::string> CliRunner::Events() const {
  std::vector<std::string> events;
  for (const auto& line : lines_)
    if (line.rfind("sent\t", 0) != 0 && line.rfind("recv\t", 0) != 0) events.push_back(line);
  return events;
}

std::vector<std::string> CliRunner::Sent() const {
  std::vector<std::string> sent;
  for (const auto& line : lines_)
    if (line.rfind("sent\t", 0) == 0) sent.push_back(line.substr(5));
  return sent;
}

}  // namespace conntest
