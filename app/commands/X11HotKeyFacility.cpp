/*
 * Grabs system-wide keys on the X11 root window and routes their presses to registration indices.
 * Register hands out the next index, and Change ungrabs any old key for that index before grabbing
 * the new one. grabs_ maps each index to its X keycode and modifier mask. The native event filter
 * compares each key press against grabs_ and calls pressed_ once for every matching index. Several
 * indices may share one key, so the X grab is released only when the last holder goes.
 */
#include "commands/X11HotKeyFacility.h"

#include <QGuiApplication>
#include <QtDebug>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>

namespace kestrum {

namespace {

// Held by the user or not, these must not stop a hot key.
constexpr unsigned kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Lock and Mod2 are left out here, so a press with those held still matches a grab stored without
// them.
constexpr unsigned kKeyboardMasks =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

struct KeySymOf {
  std::uint32_t virtualKey;
  KeySym keysym;
};
constexpr std::array kKeySyms{
    KeySymOf{0x08, XK_BackSpace},    KeySymOf{0x09, XK_Tab},         KeySymOf{0x0D, XK_Return},
    KeySymOf{0x13, XK_Pause},        KeySymOf{0x1B, XK_Escape},      KeySymOf{0x20, XK_space},
    KeySymOf{0x21, XK_Prior},        KeySymOf{0x22, XK_Next},        KeySymOf{0x23, XK_End},
    KeySymOf{0x24, XK_Home},         KeySymOf{0x25, XK_Left},        KeySymOf{0x26, XK_Up},
    KeySymOf{0x27, XK_Right},        KeySymOf{0x28, XK_Down},        KeySymOf{0x2C, XK_Print},
    KeySymOf{0x2D, XK_Insert},       KeySymOf{0x2E, XK_Delete},      KeySymOf{0x6A, XK_KP_Multiply},
    KeySymOf{0x6B, XK_KP_Add},       KeySymOf{0x6D, XK_KP_Subtract}, KeySymOf{0x6F, XK_KP_Divide},
    KeySymOf{0xBA, XK_semicolon},    KeySymOf{0xBB, XK_equal},       KeySymOf{0xBC, XK_comma},
    KeySymOf{0xBD, XK_minus},        KeySymOf{0xBE, XK_period},      KeySymOf{0xBF, XK_slash},
    KeySymOf{0xC0, XK_grave},        KeySymOf{0xDB, XK_bracketleft}, KeySymOf{0xDC, XK_backslash},
    KeySymOf{0xDD, XK_bracketright}, KeySymOf{0xDE, XK_apostrophe},
};

// Letters map to the lowercase keysyms, digits to XK_0..9, 0x70..0x87 to F1..F24 and 0x60..0x69 to
// keypad digits. Everything else is looked up in kKeySyms, and NoSymbol means there is no key.
KeySym KeySymOfVirtualKey(std::uint32_t vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  for (const auto& key : kKeySyms)
    if (key.virtualKey == vk) return key.keysym;
  return NoSymbol;
}

xcb_connection_t* Connection() {
  // Gives null when there is no application or it is not on the xcb platform.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

TX11HotKeyFacility::TX11HotKeyFacility(Pressed pressed) : pressed_(std::move(pressed)) {
  // x11 is used without a check, so this may only be built when Connection() is non-null, as
  // CreateHotKeyFacility ensures. root_ is the root window of the first screen.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  display_ = x11->display();
  xcb_connection_t* connection = x11->connection();
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  qGuiApp->installNativeEventFilter(this);
}

TX11HotKeyFacility::~TX11HotKeyFacility() {
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
  for (const Grab& grab : std::as_const(grabs_)) Ungrab(grab);
}

bool TX11HotKeyFacility::ToX11(THotKeyCode code, unsigned& keycode, unsigned& modifiers) const {
  const KeySym keysym = KeySymOfVirtualKey(HotKeyVirtualKey(code));
  if (keysym == NoSymbol || !display_) return false;
  keycode = XKeysymToKeycode(static_cast<Display*>(display_), keysym);
  if (keycode == 0) return false;
  const std::uint32_t flags = HotKeyModifiers(code);
  // For example, Alt+Space gives keysym XK_space and modifiers XCB_MOD_MASK_1. The Windows flag
  // maps to Mod4.
  modifiers = ((flags & hkmAlt) ? XCB_MOD_MASK_1 : 0) | ((flags & hkmCtrl) ? XCB_MOD_MASK_CONTROL : 0) |
              ((flags & hkmShift) ? XCB_MOD_MASK_SHIFT : 0) | ((flags & hkmWin) ? XCB_MOD_MASK_4 : 0);
  return true;
}

bool TX11HotKeyFacility::TryGrab(const Grab& grab) {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  bool ok = true;
  // Each key is grabbed four times, once for each combination of Lock and Mod2. Each checked
  // request costs a round trip, and a failure on one combination does not stop the others from
  // being tried.
  for (unsigned lock : kLockMasks) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(
        connection, 1, static_cast<xcb_window_t>(root_), static_cast<std::uint16_t>(grab.modifiers | lock),
        static_cast<xcb_keycode_t>(grab.keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      ok = false;  // another program holds the key
      free(error);
    }
  }
  return ok;
}

void TX11HotKeyFacility::Ungrab(const Grab& grab) {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  // Another index may hold the same key.
  int holders = 0;
  // Change calls this while the grab is still in grabs_, so the grab counts itself. Only a count
  // above one means another index holds the key.
  for (const Grab& other : std::as_const(grabs_))
    if (other.keycode == grab.keycode && other.modifiers == grab.modifiers) ++holders;
  if (holders > 1) return;
  for (unsigned lock : kLockMasks)
    xcb_ungrab_key(connection, static_cast<xcb_keycode_t>(grab.keycode), static_cast<xcb_window_t>(root_),
                   static_cast<std::uint16_t>(grab.modifiers | lock));
  xcb_flush(connection);
}

std::uint16_t TX11HotKeyFacility::Register(THotKeyCode code) {
  // Indices start at 1 because lastIndex_ begins at 0 and is incremented before use.
  const std::uint16_t index = ++lastIndex_;
  Change(index, code);
  return index;
}

void TX11HotKeyFacility::Change(std::uint16_t index, THotKeyCode code) {
  if (const auto old = grabs_.find(index); old != grabs_.end()) {
    const Grab previous = old.value();
    Ungrab(previous);
    grabs_.remove(index);
  }
  Grab grab;
  // Code 0, or a key X cannot map, leaves the index with no grab, so a change to 0 works as
  // unregistering.
  if (code == 0 || !ToX11(code, grab.keycode, grab.modifiers)) return;
  if (!TryGrab(grab)) qWarning().noquote() << "The hot key" << HotKeyToText(code) << "is taken by another program";
  // The grab is recorded whether or not X accepted it.
  grabs_.insert(index, grab);
}

bool TX11HotKeyFacility::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The high bit of response_type marks events sent by other clients, so it is masked off before
  // the type is compared.
  if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
  const unsigned state = press->state & kKeyboardMasks;
  QList<std::uint16_t> hits;
  for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it)
    if (it->keycode == press->detail && it->modifiers == state) hits.append(it.key());
  if (hits.isEmpty()) return false;
  // QHash order is arbitrary, so the hits are sorted to call the handlers in index order.
  // Returning true consumes the press.
  std::sort(hits.begin(), hits.end());
  for (std::uint16_t index : hits) pressed_(index);
  return true;
}

std::unique_ptr<THotKeyFacility> CreateHotKeyFacility(TX11HotKeyFacility::Pressed pressed,
                                                      const std::function<void(const QString&)>& report) {
  if (Connection()) return std::make_unique<TX11HotKeyFacility>(std::move(pressed));
  const QString platform = qGuiApp ? QGuiApplication::platformName() : QStringLiteral("none");
  if (report)
    report(QStringLiteral("System-wide hot keys are unavailable on this display (platform \"%1\"); they need X11.")
               .arg(platform));
  return std::make_unique<THotKeyFacility>();
}

}  // namespace kestrum
