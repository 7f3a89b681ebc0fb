/*
 * Implements the controller's view as a frameless, always-on-top tool window that never takes the
 * focus. The controller calls back through TextWidth, Place, ShowWindow, HideWindow and Repaint,
 * and the window forwards pointer, press and wheel input to the controller. Row child widgets,
 * created hidden, are filled from the visible entries in SyncRows. paintEvent draws the title bar,
 * the scroll column and the frame. StopAnimation finishes any running animation before the window
 * is moved, resized, shown or hidden again.
 */
#include "notify/TNotifyWindow.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>

#include "notify/NotifyRowWidget.h"
#include "widgets/WindowFactory.h"

namespace kestrum {

namespace {
const QColor kBackground{0xF1, 0xF1, 0xF1};
const QColor kTitleColour{0x66, 0x99, 0xCC};
constexpr int kAnimationMs = 200;
constexpr int kArrowSize = 16;
}  // namespace

TNotifyWindow::TNotifyWindow(TimerFactory& timers, IconLookup icons, QWidget* parent)
    : TLocalForm(QStringLiteral("TNotifyWindow"), nullptr, parent),
      icons_(std::move(icons)),
      controller_(*this, timers) {
  // Together with WA_ShowWithoutActivating, the pop-up appears without taking the focus from the
  // window the user is typing in.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  // Move events then arrive without a button held, which drives the hot rows.
  setMouseTracking(true);
  // TextWidth measures with this same font.
  setFont(QToolTip::font());
  QPalette p = palette();
  p.setColor(QPalette::Window, kBackground);
  setPalette(p);
  setAutoFillBackground(true);
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    rows_[i] = new NotifyRowWidget(this);
    rows_[i]->setObjectName(QStringLiteral("notifyRow%1").arg(i));
    rows_[i]->hide();
  }
  SetTitle(QCoreApplication::applicationName());
  // Starts at the controller's empty size, 250 by 30.
  resize(controller_.WindowSize());
}

TNotifyWindow::~TNotifyWindow() { StopAnimation(); }

NotifyEntry TNotifyWindow::AddNotice(const QString& text, const QColor& colour, const QString& iconId,
                                     TNotifyItem::ClickAction clickAction) {
  // With no lookup or no id the icon is null, and the row draws none.
  const QIcon icon = icons_ && !iconId.isEmpty() ? icons_(iconId) : QIcon();
  return controller_.AddEntry(text, colour, std::move(clickAction), icon);
}

void TNotifyWindow::SetTitle(const QString& title) {
  title_ = title;
  setWindowTitle(title);
  setAccessibleName(title);
  update();
}

NotifyRowWidget* TNotifyWindow::Row(int visibleIndex) const {
  if (visibleIndex < 0 || visibleIndex >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[visibleIndex];
}

int TNotifyWindow::TextWidth(const QString& text, bool bold) const {
  QFont f = font();
  f.setBold(bold);
  return QFontMetrics(f).horizontalAdvance(text);
}

void TNotifyWindow::Place(const QSize& size) {
  // A running slide would otherwise keep moving the window after the new placement.
  StopAnimation();
  resize(size);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    // The +1 is needed because QRect right and bottom are inclusive. An area whose right edge is
    // 1919 puts a 250-wide window at x 1670, so it ends on 1919.
    move(area.right() - size.width() + 1, area.bottom() - size.height() + 1);
  }
  SyncRows();
}

void TNotifyWindow::ShowWindow(PopupAnimation animation) {
  StopAnimation();
  // Full opacity is restored in case an earlier fade left it lower.
  setWindowOpacity(1.0);
  if (animation == PopupAnimation::Fade) {
    setWindowOpacity(0.0);
    animation_ = new QPropertyAnimation(this, "windowOpacity", this);
    // With no start value set, the animation starts from the current opacity, 0.
    animation_->setEndValue(1.0);
  } else if (animation == PopupAnimation::Slide) {
    // Rises from the bottom edge of the work area into its place.
    animation_ = new QPropertyAnimation(this, "pos", this);
    animation_->setStartValue(pos() + QPoint(0, height()));
    animation_->setEndValue(pos());
    // Moved down before show(), so the first frame already starts from below.
    move(pos() + QPoint(0, height()));
  }
  show();
  raise();
  if (animation_) {
    animation_->setDuration(kAnimationMs);
    // The animation deletes itself once it stops.
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
  }
}

void TNotifyWindow::HideWindow(PopupAnimation animation) {
  StopAnimation();
  // Without a fade, or when already hidden, the window hides at once.
  if (animation != PopupAnimation::Fade || !isVisible()) {
    hide();
    return;
  }
  animation_ = new QPropertyAnimation(this, "windowOpacity", this);
  animation_->setEndValue(0.0);
  animation_->setDuration(kAnimationMs);
  connect(animation_, &QPropertyAnimation::finished, this, [this] {
    hide();
    // Opacity goes back to full after hiding, so a later show without a fade is opaque.
    setWindowOpacity(1.0);
  });
  animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

void TNotifyWindow::StopAnimation() {
  if (!animation_) return;
  // Jumps to the end, so a slide is in its corner and a fade-out has hidden the window before
  // anything else moves or shows it.
  QPropertyAnimation* running = animation_;
  animation_ = nullptr;
  running->setCurrentTime(running->totalDuration());
  running->stop();
}

void TNotifyWindow::Repaint() {
  SyncRows();
  update();
}

void TNotifyWindow::SyncRows() {
  const auto visible = controller_.VisibleEntries();
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    NotifyRowWidget* row = rows_[i];
    if (i >= static_cast<int>(visible.size())) {
      // Unused rows drop their entry, which also clears their accessible name, and hide.
      row->SetEntry({}, false);
      row->hide();
      continue;
    }
    // Inside the one-pixel frame, and left of the scroll column's line.
    const QRect r = controller_.RowRect(i);
    // For a window 250 wide: without a scroll column the row ends at 248, leaving the frame at
    // 249; with one it ends at 229, left of the line at 230.
    const int right = controller_.HasScrollColumn() ? r.right() - 1 : r.right() - 2;
    // Starts at x 1 inside the frame and is 20 pixels high, top + 19 inclusive.
    row->setGeometry(QRect(QPoint(1, r.top()), QPoint(right, r.top() + NotifyController::kRowHeight - 1)));
    row->SetEntry(visible[i], controller_.IsNewest(visible[i]));
    row->show();
  }
}

void TNotifyWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  // The title and the scroll column are drawn only when the list has rows; the frame is always
  // drawn.
  if (!controller_.ShownList().empty()) {
    const QRect title(0, 0, w, NotifyController::kTitleHeight);
    painter.fillRect(title, kTitleColour);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(QRect(5, 3, w - 10, NotifyController::kTitleHeight - 3),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetrics(bold).elidedText(title_, Qt::ElideRight, w - 10));
    if (controller_.HasScrollColumn()) {
      painter.setPen(kTitleColour);
      const int x = w - NotifyController::kScrollColumnWidth;
      // The scroll column's dividing line runs from under the title to the bottom edge.
      painter.drawLine(x, NotifyController::kTitleHeight, x, h - 1);
      DrawArrow(painter, controller_.UpArrowArea().topLeft(), QStringLiteral("listup"), true);
      DrawArrow(painter, controller_.DownArrowArea().topLeft(), QStringLiteral("listdown"), false);
    }
  }
  painter.setPen(kTitleColour);
  painter.setBrush(Qt::NoBrush);
  // A rect of w-1 by h-1 drawn with a one-pixel pen covers the outermost pixels.
  painter.drawRect(0, 0, w - 1, h - 1);
}

void TNotifyWindow::DrawArrow(QPainter& painter, const QPoint& topLeft, const QString& iconId, bool up) const {
  const QIcon icon = icons_ ? icons_(iconId) : QIcon();
  if (!icon.isNull()) {
    painter.drawPixmap(topLeft, icon.pixmap(kArrowSize, kArrowSize));
    return;
  }
  // Without an icon set the arrows are still there to click.
  const int x = topLeft.x();
  const int y = topLeft.y();
  // The fallback triangles lie inside the same 16-pixel square an icon would fill.
  const QPolygon triangle = up ? QPolygon({QPoint(x + 3, y + 11), QPoint(x + 13, y + 11), QPoint(x + 8, y + 5)})
                               : QPolygon({QPoint(x + 3, y + 5), QPoint(x + 13, y + 5), QPoint(x + 8, y + 11)});
  // save and restore keep the antialiasing and brush from reaching the frame drawn afterwards.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kTitleColour);
  painter.drawPolygon(triangle);
  painter.restore();
}

void TNotifyWindow::enterEvent(QEnterEvent* event) {
  controller_.PointerEntered();
  TLocalForm::enterEvent(event);
}

void TNotifyWindow::leaveEvent(QEvent* event) {
  controller_.PointerLeft();
  TLocalForm::leaveEvent(event);
}

void TNotifyWindow::mouseMoveEvent(QMouseEvent* event) { controller_.PointerMoved(event->position().toPoint()); }

void TNotifyWindow::mousePressEvent(QMouseEvent* event) { controller_.Pressed(event->position().toPoint()); }

// Only the vertical angle delta is passed on; its sign picks the scroll direction.
void TNotifyWindow::wheelEvent(QWheelEvent* event) { controller_.Wheel(event->angleDelta().y()); }

void RegisterNotifyWindow(WindowFactory& windows, TimerFactory& timers, TNotifyWindow::IconLookup icons) {
  // timers is captured by reference, so it must outlive the registration; icons is copied into
  // each window.
  windows.Register(QStringLiteral("TNotifyWindow"),
                   [&timers, icons](QWidget* parent) { return new TNotifyWindow(timers, icons, parent); });
}

}  // namespace kestrum
