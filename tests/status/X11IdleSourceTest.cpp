// The X11 idle source against a real X server (Xvfb started for this test): the idle time grows
// without input, input through XTest restarts it, and forcing the screen saver on and off shows.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "status/X11IdleSource.h"

using namespace kestrum;
using namespace std::chrono_literals;

namespace {

// A second client: the user's input and the screen-saver switch, as xset would.
class Desk {
 public:
  Desk() : display_(XOpenDisplay(nullptr)) {}
  ~Desk() {
    if (display_) XCloseDisplay(display_);
  }
  bool Open() const { return display_ != nullptr; }
  void MoveMouse(int x) {
    XTestFakeMotionEvent(display_, -1, x, 10, CurrentTime);
    XSync(display_, False);
  }
  void ForceSaver(bool on) {
    XForceScreenSaver(display_, on ? ScreenSaverActive : ScreenSaverReset);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

TEST(X11IdleSourceTest, IdleTimeGrowsAndInputRestartsIt) {
  auto source = X11IdleSource::Open();
  ASSERT_TRUE(source) << "Xvfb has the screen-saver extension";
  Desk desk;
  ASSERT_TRUE(desk.Open());
  desk.MoveMouse(20);
  std::this_thread::sleep_for(400ms);
  const auto idle = source->IdleTime();
  ASSERT_TRUE(idle);
  EXPECT_GE(*idle, 300ms);
  desk.MoveMouse(40);
  const auto after = source->IdleTime();
  ASSERT_TRUE(after);
  EXPECT_LT(*after, *idle);
  EXPECT_LT(*after, 300ms);
}

TEST(X11IdleSourceTest, TheForcedScreenSaverShowsUntilReset) {
  auto source = X11IdleSource::Open();
  ASSERT_TRUE(source);
  Desk desk;
  ASSERT_TRUE(desk.Open());
  EXPECT_FALSE(source->ScreenSaverRunning());
  desk.ForceSaver(true);
  EXPECT_TRUE(source->ScreenSaverRunning());
  desk.ForceSaver(false);
  EXPECT_FALSE(source->ScreenSaverRunning());
}

pid_t g_server = 0;

// Starts Xvfb on a display number it picks itself; false when it cannot be started.
bool StartServer() {
  int ready[2];
  if (pipe(ready) != 0) return false;
  g_server = fork();
  if (g_server == 0) {
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  std::string number;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!StartServer()) {
    fprintf(stderr, "Xvfb could not be started\n");
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 1;
  {
    QGuiApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  kill(g_server, SIGTERM);
  waitpid(g_server, nullptr, 0);
  return result;
}
