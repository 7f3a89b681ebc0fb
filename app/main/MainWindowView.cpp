#include "main/MainWindowView.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include "core/Localization.h"
#include "main/TMainForm.h"
#include "main/TXMLConsoleForm.h"

namespace kestrum {

MainWindowView::MainWindowView(TMainForm& form, TXMLConsoleForm& console, QSystemTrayIcon* tray, IconLookup icons)
    : form_(form), console_(console), tray_(tray), icons_(std::move(icons)) {}

QString MainWindowView::StatusName(int statusCode) {
  static const char* const kKeys[] = {"SUnavailable", "SAvailable", "SFreeForChat", "SAway",
                                      "SExAway",      "SDND",       "SInvisible"};
  const int index = statusCode >= 0 && statusCode <= 6 ? statusCode : 0;
  return LocalizedText(QString::fromLatin1(kKeys[index]));
}

void MainWindowView::SetCaption(const QString& caption) { form_.setWindowTitle(caption); }

void MainWindowView::ShowStatus(int statusCode, const QString& statusText) {
  const QString iconId = TrayBlinker::StatusIconId(statusCode);
  QString text = StatusName(statusCode);
  // A status text that only repeats the status name adds nothing.
  if (!statusText.isEmpty() && statusText != text) text += QStringLiteral(" (") + statusText + QLatin1Char(')');
  form_.ShowStatus(icons_ ? icons_(iconId) : QIcon(), text);
  const QString hint = form_.windowTitle() + QStringLiteral(" - ") + text;
  if (blinker_)
    blinker_->SetStatus(iconId, hint);
  else
    SetTrayIcon(iconId, hint);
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

void MainWindowView::SetXmlConsoleVisible(bool visible) {
  console_.setVisible(visible);
  if (onConsoleVisibility) onConsoleVisibility(visible);
}

void MainWindowView::SetWindowLook(double opacity, bool onTop) {
  form_.setWindowOpacity(opacity);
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
