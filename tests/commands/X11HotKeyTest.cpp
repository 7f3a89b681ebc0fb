// The X11 hot-key facility against a real X server (Xvfb started for this test): keys pressed
// through the XTest extension reach the program only while they are grabbed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

#include "commands/X11HotKeyFacility.h"
#include "support/XvfbServer.h"

using namespace kestrum;

namespace {

// A second client that types, as a user at the keyboard would.
class Keyboard {
 public:
  Keyboard() : display_(XOpenDisplay(nullptr)) {}
  ~Keyboard() {
    if (display_) XCloseDisplay(display_);
  }
  bool Open() const { return display_ != nullptr; }
  void Press(std::initializer_list<KeySym> keys) {
    for (KeySym key : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *it), False, CurrentTime);
    XSync(display_, False);
  }
  // Num Lock as X reports it: the second modifier, locked.
  void LockNumLock(bool on) {
    XkbLockModifiers(display_, XkbUseCoreKbd, Mod2Mask, on ? Mod2Mask : 0);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

// Runs the event loop until count presses arrived; a generous bound only keeps a broken
// server from hanging the run.
void WaitForPresses(const std::vector<std::uint16_t>& pressed, std::size_t count) {
  QElapsedTimer bound;
  bound.start();
  while (pressed.size() < count && bound.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(X11HotKeyTest, GrabbedKeysArriveAsTheirIndexAndChangedKeysMove) {
  std::vector<QString> reports;
  std::vector<std::uint16_t> pressed;
  auto facility = CreateHotKeyFacility([&](std::uint16_t index) { pressed.push_back(index); },
                                       [&](const QString& text) { reports.push_back(text); });
  ASSERT_TRUE(reports.empty()) << reports[0].toStdString();
  Keyboard keyboard;
  ASSERT_TRUE(keyboard.Open());

  const auto next = facility->Register(TextToHotKey(QStringLiteral("Alt+F12")));
  const auto popup = facility->Register(TextToHotKey(QStringLiteral("Ctrl+Shift+F11")));
  keyboard.Press({XK_Alt_L, XK_F12});
  keyboard.Press({XK_F12});  // without its modifier: not the hot key
  keyboard.Press({XK_Control_L, XK_Shift_L, XK_F11});
  WaitForPresses(pressed, 2);
  EXPECT_EQ(pressed, (std::vector<std::uint16_t>{next, popup}));

  // Num Lock on must not stop a hot key.
  pressed.clear();
  keyboard.LockNumLock(true);
  keyboard.Press({XK_Alt_L, XK_F12});
  keyboard.LockNumLock(false);
  WaitForPresses(pressed, 1);
  EXPECT_EQ(pressed, std::vector<std::uint16_t>{next});

  // A changed key: the old one is let go, the new one arrives under the same index.
  pressed.clear();
  facility->Change(next, TextToHotKey(QStringLiteral("Ctrl+F10")));
  keyboard.Press({XK_Alt_L, XK_F12});
  keyboard.Press({XK_Control_L, XK_F10});
  WaitForPresses(pressed, 1);
  EXPECT_EQ(pressed, std::vector<std::uint16_t>{next});
}

}  // namespace

int main(int argc, char** argv) { return kestrum::test::RunTestsOnXvfb<QApplication>(argc, argv); }
