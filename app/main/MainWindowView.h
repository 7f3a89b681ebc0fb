// The main controller's view on the real windows: the main form, the XML console and the tray
// icon.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

#include "main/MainPorts.h"
#include "main/TrayBlinker.h"
#include "status/StatusView.h"

class QSystemTrayIcon;

namespace kestrum {

class TMainForm;
class TXMLConsoleForm;

using IconLookup = std::function<QIcon(const QString& id)>;

class MainWindowView final : public MainView, public TraySurface, public StatusView {
 public:
  // tray may be null (no tray on this desktop).
  MainWindowView(TMainForm& form, TXMLConsoleForm& console, QSystemTrayIcon* tray, IconLookup icons);

  void SetBlinker(TrayBlinker* blinker) { blinker_ = blinker; }
  // Called when the console is shown or hidden (the menu entry's tick).
  std::function<void(bool visible)> onConsoleVisibility;
  // Called when "Connect" and "Disconnect" become usable or not.
  std::function<void(bool connect, bool disconnect)> onConnectionCommands;

  // MainView
  void SetCaption(const QString& caption) override;
  void ShowMainWindow() override;
  void CloseToBackground() override;
  void SetXmlConsoleVisible(bool visible) override;
  void SetWindowLook(double opacity, bool onTop) override;
  void AppendTrace(const QString& line, bool sent) override;
  void HideTrayIcon() override;
  void EnableConnectionCommands(bool connect, bool disconnect) override {
    if (onConnectionCommands) onConnectionCommands(connect, disconnect);
  }
  void Quit() override;

  // StatusView
  void ShowStatus(const StatusDisplay& display) override;
  // The window's width changed: the status caption may fit now, or no longer.
  void ShowStatusAgain() { ShowStatus(status_); }

  // TraySurface
  void SetTrayIcon(const QString& iconId, const QString& hint) override;

  // Where the console first opens: beside the main window's frame, on the right where it fits,
  // else on the left, else narrowed to the roomier side; over the window only when even a
  // narrow console has no room beside it. Always within the screen's area.
  static QRect ConsolePlace(const QRect& mainFrame, const QSize& consoleSize, const QRect& screenArea);

 private:
  TMainForm& form_;
  TXMLConsoleForm& console_;
  QSystemTrayIcon* tray_;
  IconLookup icons_;
  TrayBlinker* blinker_ = nullptr;
  bool consolePlaced_ = false;
  StatusDisplay status_;
};

}  // namespace kestrum
