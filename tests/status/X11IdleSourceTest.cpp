// The X11 idle source against a real X server (Xvfb started for this test): the idle time grows
// without input, input through XTest restarts it, and forcing the screen saver on and off shows.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

#include "status/X11IdleSource.h"
#include "support/XvfbServer.h"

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

}  // namespace

int main(int argc, char** argv) { return kestrum::test::RunTestsOnXvfb<QGuiApplication>(argc, argv); }
