/*
 * Starts Xvfb as a child process and learns the display number it took over a pipe passed with
 * -displayfd; Stop sends SIGTERM and reaps the child.
 */
#include "support/XvfbServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kestrum::test {

bool XvfbServer::Start() {
  int ready[2];
  if (pipe(ready) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
           static_cast<char*>(nullptr));
    // Reached only when exec failed; _exit ends the child without running the parent's copied exit
    // handlers.
    _exit(127);
  }
  // The parent closes its write end so the read loop sees end of file if Xvfb exits without
  // writing a number.
  close(ready[1]);
  if (child < 0) {
    close(ready[0]);
    return false;
  }
  pid_ = child;
  // Xvfb writes the display number it took once it accepts clients.
  std::string number;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  // No number means Xvfb ended or closed the pipe first; pid_ stays set, so Stop still reaps the
  // child.
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void XvfbServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

}  // namespace kestrum::test
