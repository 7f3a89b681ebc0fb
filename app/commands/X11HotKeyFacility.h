// System-wide hot keys on X11: each registered key is grabbed on the root window with
// XGrabKey (also with Num Lock and Caps Lock held, which X counts as modifiers), and a native
// event filter turns a press of a grabbed key into the index it was registered under.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <functional>
#include <memory>

#include "plugins/HotKeys.h"

namespace kestrum {

class TX11HotKeyFacility final : public THotKeyFacility, public QAbstractNativeEventFilter {
 public:
  using Pressed = std::function<void(std::uint16_t index)>;

  // Needs the xcb platform; see CreateHotKeyFacility.
  explicit TX11HotKeyFacility(Pressed pressed);
  ~TX11HotKeyFacility() override;

  std::uint16_t Register(THotKeyCode code) override;
  void Change(std::uint16_t index, THotKeyCode code) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // The X key code and modifier mask a hot-key code grabs; false when X has no key for it.
  bool ToX11(THotKeyCode code, unsigned& keycode, unsigned& modifiers) const;

 private:
  struct Grab {
    unsigned keycode = 0;
    unsigned modifiers = 0;
  };
  void Ungrab(const Grab& grab);
  bool TryGrab(const Grab& grab);

  Pressed pressed_;
  void* display_ = nullptr;  // Display*
  unsigned long root_ = 0;
  QHash<std::uint16_t, Grab> grabs_;
  std::uint16_t lastIndex_ = 0;
};

// The X11 facility when the program runs on X11 (the xcb platform, also under XWayland);
// otherwise a facility that grabs nothing, after report was told once why.
std::unique_ptr<THotKeyFacility> CreateHotKeyFacility(TX11HotKeyFacility::Pressed pressed,
                                                      const std::function<void(const QString&)>& report);

}  // namespace kestrum
