// What the notice behaviour needs of its window. TNotifyWindow implements it; tests use a fake.
#pragma once

#include <QSize>
#include <QString>

namespace kestrum {

// How the window comes up and goes away (the popupWindowAnimation setting).
enum class PopupAnimation { None = 0, Slide = 1, Fade = 2 };

class NotifyView {
 public:
  virtual ~NotifyView() = default;
  // Width of the text on one line in the window's font, bold or regular.
  virtual int TextWidth(const QString& text, bool bold) const = 0;
  // Sizes the window and puts its bottom-right corner on that of the screen's work area.
  virtual void Place(const QSize& size) = 0;
  // Shows the window on top without taking the focus; hides it.
  virtual void ShowWindow(PopupAnimation animation) = 0;
  virtual void HideWindow(PopupAnimation animation) = 0;
  // Draws the rows again (hot state, scrolling, texts).
  virtual void Repaint() = 0;
};

}  // namespace kestrum
