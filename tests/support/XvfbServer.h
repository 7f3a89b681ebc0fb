// A virtual X server of the test's own, for tests that need a real X display (grabs, XTest
// input, the screen saver).
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>

namespace kestrum::test {

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { Stop(); }

  // Starts Xvfb on a display number it picks itself and points DISPLAY at it; false when it
  // cannot be started.
  bool Start();
  // Ends the server and waits for it; nothing when it does not run.
  void Stop();

 private:
  pid_t pid_ = 0;
};

// The main of a test binary on its own Xvfb: App (QGuiApplication or QApplication) is made on
// the xcb platform once the server runs and lives while the tests do.
template <class App>
int RunTestsOnXvfb(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  XvfbServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "Xvfb could not be started\n");
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  App app(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace kestrum::test
