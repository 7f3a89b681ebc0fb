// The pop-up notice window: a small list of notices above the task bar in the bottom-right
// corner of the screen, on top of other windows and never taking the keyboard focus. It paints
// and passes mouse input on; NotifyController holds what it shows and how it behaves.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

#include "notify/NotifyController.h"
#include "notify/NotifyView.h"
#include "widgets/TLocalForm.h"

class QPropertyAnimation;

namespace kestrum {

class NotifyRowWidget;

class TNotifyWindow final : public TLocalForm, private NotifyView {
 public:
  // Icons by icon ID ("listup", "Kestrum.Icon.Error"); unset or a null icon draws none.
  using IconLookup = std::function<QIcon(const QString& iconId)>;

  explicit TNotifyWindow(TimerFactory& timers, IconLookup icons = {}, QWidget* parent = nullptr);
  ~TNotifyWindow() override;

  NotifyController& Notices() { return controller_; }
  const NotifyController& Notices() const { return controller_; }

  // A notice with the icon of that ID (none when empty).
  NotifyEntry AddNotice(const QString& text, const QColor& colour, const QString& iconId = {},
                        TNotifyItem::ClickAction clickAction = {});
  // The application's long name, shown in the title bar.
  void SetTitle(const QString& title);
  const QString& Title() const { return title_; }

  // The row widget showing visible row i (0..3), for tests and screen readers.
  NotifyRowWidget* Row(int visibleIndex) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // NotifyView
  int TextWidth(const QString& text, bool bold) const override;
  void Place(const QSize& size) override;
  void ShowWindow(PopupAnimation animation) override;
  void HideWindow(PopupAnimation animation) override;
  void Repaint() override;

  void SyncRows();
  void StopAnimation();
  void DrawArrow(QPainter& painter, const QPoint& topLeft, const QString& iconId, bool up) const;

  IconLookup icons_;
  QString title_;
  std::array<NotifyRowWidget*, NotifyController::kMaxVisibleRows> rows_{};
  QPointer<QPropertyAnimation> animation_;
  NotifyController controller_;
};

class WindowFactory;

// Registers "TNotifyWindow" with the window factory. The timer factory and whatever the icon
// lookup reads outlive every window made.
void RegisterNotifyWindow(WindowFactory& windows, TimerFactory& timers, TNotifyWindow::IconLookup icons);

}  // namespace kestrum
