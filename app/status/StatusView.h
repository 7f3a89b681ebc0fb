// What the status controller shows: the status button, the tray icon and its hint, the window
// caption and the window's own icon. The main window implements it; tests record it.
#pragma once

#include <QString>

namespace kestrum {

struct StatusDisplay {
  int code = 0;
  QString buttonIconId;  // the status button's glyph and the window's own icon
  QString buttonCaption;
  QString trayIconId;  // left to the tray's blinking while events wait
  QString trayHint;
  QString windowCaption;
};

class StatusView {
 public:
  virtual ~StatusView() = default;
  // The view clears the button's caption when the window is too narrow for it.
  virtual void ShowStatus(const StatusDisplay& display) = 0;
};

// A window narrower than the caption plus the rest of the button's row shows no caption.
bool CaptionFits(int windowWidth, int captionWidth);

}  // namespace kestrum
