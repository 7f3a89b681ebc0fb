// kestrum-cli: a headless client on Kestrum's components, for scripts, bots and tests.
#include <QCoreApplication>

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "CliOptions.h"
#include "CliSession.h"
#include "CliText.h"
#include "plugins/KAPIServices.h"

using namespace kestrum;

namespace {

std::string FirstLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  // Keeps a file with CRLF line ends from putting \r into the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Asks on the terminal with echo off.
std::string PromptPassword() {
  std::cerr << "Password: " << std::flush;
  termios saved{};
  // tcgetattr fails when standard input is no terminal; echo is then left alone.
  const bool haveTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveTerminal) {
    termios quiet = saved;
    // Only ECHO is cleared; TCSAFLUSH drops input typed before the change.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  // Read byte by byte: what follows the password on standard input are commands.
  std::string line;
  char c;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
  if (haveTerminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::cerr << std::endl;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string ReadPassword(const cli::Options& options) {
  // The environment variable wins even when --password-file is also given.
  if (const char* env = std::getenv("KESTRUM_PASSWORD")) return env;
  if (!options.passwordFile.empty()) {
    std::ifstream file(options.passwordFile);
    if (!file) throw cli::UsageError("cannot read the password file: " + options.passwordFile);
    return FirstLine(file);
  }
  // Prompts only on a terminal; otherwise standard input carries commands and there is no one to
  // ask.
  if (::isatty(STDIN_FILENO)) return PromptPassword();
  throw cli::UsageError("no password: set KESTRUM_PASSWORD or give --password-file");
}

// The engine's warnings carry text from the network (the server's own words, names from its
// certificate): escaped like every other diagnostic.
void WriteQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  std::cerr << cli::EscapeControls(text.toStdString()) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  std::string password;
  try {
    options = cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Help is answered before the option files are checked and before a password is read.
    if (options.help) {
      std::cout << cli::HelpText();
      return cli::kExitOK;
    }
    cli::CheckOptionFiles(options);
    password = ReadPassword(options);
  } catch (const cli::UsageError& error) {
    std::cerr << cli::DiagnosticLine(error.what()) << "(kestrum-cli --help shows how it is used)" << std::endl;
    return cli::kExitUsage;
  }

  // Installed before QCoreApplication is built, so messages from its construction are escaped too.
  qInstallMessageHandler(WriteQtMessage);
  QCoreApplication app(argc, argv);
  int status = cli::kExitConnectionFailed;
  try {
    auto services = kapi::Make<TKAPIServices>();
    services->LoadComponents();
    {
      cli::CliSession session(options, std::move(password), services.Get());
      try {
        session.Start();
      } catch (const cli::UsageError& error) {
        std::cerr << cli::DiagnosticLine(error.what()) << std::flush;
        return cli::kExitUsage;
      }
      // The exit status is whatever code the event loop is ended with.
      status = app.exec();
    }
  } catch (const std::exception& error) {
    std::cerr << cli::DiagnosticLine(error.what()) << std::flush;
    return cli::kExitConnectionFailed;
  }
  return status;
}
