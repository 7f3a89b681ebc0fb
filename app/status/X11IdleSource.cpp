/*
 * Reads the user's idle time and the screen saver state from the X server's screensaver extension,
 * and falls back to InputIdleSource when that route is unavailable. Each IdleTime or
 * ScreenSaverRunning call makes one fresh query to the server.
 */
#include "status/X11IdleSource.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "status/InputIdleSource.h"

namespace kestrum {

std::unique_ptr<X11IdleSource> X11IdleSource::Open() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  // Without an X11 connection no X11 source is made, and MakeDesktopIdleSource falls back.
  if (!connection) return nullptr;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
  if (!extension || !extension->present) return nullptr;
  // Only the first screen's root window is queried.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return nullptr;
  return std::unique_ptr<X11IdleSource>(new X11IdleSource(connection, screen->root));
}

bool X11IdleSource::Query() {
  const auto cookie = xcb_screensaver_query_info(connection_, static_cast<xcb_drawable_t>(root_));
  xcb_screensaver_query_info_reply_t* reply = xcb_screensaver_query_info_reply(connection_, cookie, nullptr);
  if (!reply) {
    known_ = false;
    return false;
  }
  idle_ = std::chrono::milliseconds(reply->ms_since_user_input);
  saver_ = reply->state == XCB_SCREENSAVER_STATE_ON;
  known_ = true;
  // The xcb reply is allocated with malloc and belongs to the caller, hence free.
  std::free(reply);
  return true;
}

std::optional<std::chrono::milliseconds> X11IdleSource::IdleTime() {
  if (!Query()) return std::nullopt;
  return idle_;
}

bool X11IdleSource::ScreenSaverRunning() { return Query() && saver_; }

std::unique_ptr<IdleSource> MakeDesktopIdleSource() {
  if (auto x11 = X11IdleSource::Open()) return x11;
  return std::make_unique<InputIdleSource>();
}

}  // namespace kestrum
