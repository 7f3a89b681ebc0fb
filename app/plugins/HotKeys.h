// Hot keys: the records the services object keeps, the text form of a key ("Alt+Space") and
// the system-wide facility that grabs the keys.
#pragma once

#include <QString>

#include <cstdint>

#include "tlb/KAPI.h"

namespace kestrum {

// A key code: the virtual key in the low word, the modifier flags in the high word. Virtual
// keys use the classic PC numbering (0x20 space, 0x08 backspace, 'A'..'Z', 0x70 F1), which
// the X11 facility maps to key symbols.
using THotKeyCode = std::uint32_t;

enum THotKeyModifier : std::uint32_t {
  hkmAlt = 0x1,
  hkmCtrl = 0x2,
  hkmShift = 0x4,
  hkmWin = 0x8,
};

constexpr THotKeyCode MakeHotKey(std::uint32_t modifiers, std::uint32_t virtualKey) {
  return (modifiers << 16) | (virtualKey & 0xFFFF);
}
constexpr std::uint32_t HotKeyModifiers(THotKeyCode code) { return code >> 16; }
constexpr std::uint32_t HotKeyVirtualKey(THotKeyCode code) { return code & 0xFFFF; }

// "Ctrl+Shift+F5": modifier names ("Ctrl", "Shift", "Alt", "Win", any letter case) each
// followed by "+", then one key name. Text that does not parse gives 0.
THotKeyCode TextToHotKey(const QString& text);
// The text form of a code, with the modifiers in the order Ctrl, Shift, Alt, Win; empty for 0.
QString HotKeyToText(THotKeyCode code);

// One registered hot key.
struct TKAPIHotKey {
  std::uint16_t Index = 0;  // the number the system-wide facility gave the registration
  QString ID;
  QString Name;
  THotKeyCode HotKey = 0;
  kapi::ComPtr<IKAPIHotKey> Callback;
};

// The system-wide hot-key facility. This base grabs nothing (no X11 session, tests) and
// just hands out indices, so presses only arrive when the program reports them.
class THotKeyFacility {
 public:
  virtual ~THotKeyFacility() = default;
  // Grabs code (0 grabs nothing) and answers the index presses are reported with.
  virtual std::uint16_t Register(THotKeyCode /*code*/) { return ++lastIndex_; }
  // Grabs a new code for an index already handed out.
  virtual void Change(std::uint16_t /*index*/, THotKeyCode /*code*/) {}

 private:
  std::uint16_t lastIndex_ = 0;
};

}  // namespace kestrum
