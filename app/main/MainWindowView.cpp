/*
 * Carries out the main controller's and the status component's requests on the real main form, XML
 * console and tray icon. ShowStatus keeps the last display, so ShowStatusAgain can redo it after a
 * resize. It sends the tray part to the blinker when one is set, and straight to the tray
 * otherwise. The pure ConsolePlace computes the console's first position from the main frame and
 * the screen's available area.
 */
#include "main/MainWindowView.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolButton>

#include "core/Localization.h"
#include "main/TMainForm.h"
#include "main/TXMLConsoleForm.h"

namespace kestrum {

MainWindowView::MainWindowView(TMainForm& form, TXMLConsoleForm& console, QSystemTrayIcon* tray, IconLookup icons)
    : form_(form), console_(console), tray_(tray), icons_(std::move(icons)) {}

void MainWindowView::SetCaption(const QString& caption) { form_.setWindowTitle(caption); }

void MainWindowView::ShowStatus(const StatusDisplay& display) {
  status_ = display;
  const QIcon icon = icons_ ? icons_(display.buttonIconId) : QIcon();
  // The button shows its caption only when CaptionFits accepts the measured text width for the
  // form's width; the full caption is passed along as well.
  const int captionWidth = form_.StatusButton()->fontMetrics().horizontalAdvance(display.buttonCaption);
  form_.ShowStatus(icon, CaptionFits(form_.width(), captionWidth) ? display.buttonCaption : QString(),
                   display.buttonCaption);
  // A null icon, from no lookup or an unknown id, leaves the window icon as it was.
  if (!icon.isNull()) form_.setWindowIcon(icon);
  form_.setWindowTitle(display.windowCaption);
  if (blinker_)
    blinker_->SetStatus(display.trayIconId, display.trayHint);
  else
    SetTrayIcon(display.trayIconId, display.trayHint);
}

void MainWindowView::ShowMainWindow() {
  if (form_.isMinimized()) form_.showNormal();
  form_.show();
  form_.raise();
  form_.activateWindow();
}

void MainWindowView::CloseToBackground() {
  // Hidden only where a tray icon can bring it back; otherwise it would be lost.
  if (tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
    form_.hide();
  else
    form_.showMinimized();
}

QRect MainWindowView::ConsolePlace(const QRect& mainFrame, const QSize& consoleSize, const QRect& screenArea) {
  constexpr int kGap = 12;
  constexpr int kNarrowest = 320;
  // Room is counted with exclusive right edges. For a screen spanning 0..1919 and a frame whose
  // right edge is 999, with the 12-pixel gap: rightRoom = 1920 - 1012 = 908. A console 600 wide
  // fits there and starts at x 1012.
  const int rightRoom = screenArea.right() + 1 - (mainFrame.right() + 1 + kGap);
  const int leftRoom = mainFrame.left() - kGap - screenArea.left();
  QSize size = consoleSize;
  int x;
  if (rightRoom >= size.width()) {
    x = mainFrame.right() + 1 + kGap;
  } else if (leftRoom >= size.width()) {
    x = mainFrame.left() - kGap - size.width();
  } else if (std::max(rightRoom, leftRoom) >= kNarrowest) {
    size.setWidth(std::max(rightRoom, leftRoom));
    x = rightRoom >= leftRoom ? mainFrame.right() + 1 + kGap : screenArea.left();
  } else {
    x = screenArea.left();
  }
  // These clamps keep the console inside the screen area. The max handles a console larger than
  // the screen, which is then pinned to the left or top edge.
  x = std::clamp(x, screenArea.left(), std::max(screenArea.left(), screenArea.right() + 1 - size.width()));
  const int y = std::clamp(mainFrame.top(), screenArea.top(),
                           std::max(screenArea.top(), screenArea.bottom() + 1 - size.height()));
  return {QPoint(x, y), size};
}

void MainWindowView::SetXmlConsoleVisible(bool visible) {
  // Placed once the main window has its place; a place the user gave it before wins on show.
  if (visible && !consolePlaced_ && !console_.isVisible() && form_.isVisible()) {
    consolePlaced_ = true;
    const QScreen* screen = form_.screen() ? form_.screen() : QGuiApplication::primaryScreen();
    if (screen) console_.setGeometry(ConsolePlace(form_.frameGeometry(), console_.size(), screen->availableGeometry()));
  }
  console_.setVisible(visible);
  if (onConsoleVisibility) onConsoleVisibility(visible);
}

void MainWindowView::SetWindowLook(double opacity, bool onTop) {
  form_.setWindowOpacity(opacity);
  // When the flag is already as asked, the early return skips the hide and re-show below.
  if (form_.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool visible = form_.isVisible();
  form_.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing a window flag hides the window.
  if (visible) form_.show();
}

void MainWindowView::AppendTrace(const QString& line, bool sent) { console_.AppendLine(line, sent); }

void MainWindowView::HideTrayIcon() {
  if (tray_) tray_->hide();
}

void MainWindowView::Quit() {
  form_.SetQuitting();
  QCoreApplication::quit();
}

void MainWindowView::SetTrayIcon(const QString& iconId, const QString& hint) {
  if (!tray_) return;
  QIcon icon = iconId.isEmpty() || !icons_ ? QIcon() : icons_(iconId);
  if (icon.isNull()) {
    // A tray icon without a picture warns and shows nothing: a transparent one stands in.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    icon = QIcon(blank);
  }
  tray_->setIcon(icon);
  tray_->setToolTip(hint);
}

}  // namespace kestrum
