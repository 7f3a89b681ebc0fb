// What the main controller needs from the windows around it, as small interfaces it owns: the
// pop-up notices, the login dialog, the account wizard, yes/no questions, the pending events and
// the main window itself. The real windows implement them; tests give fakes.
#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace kestrum {

enum class NoticeColour { Blue, Red };

// The pop-up notice window.
class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  virtual void AddNotice(const QString& text, NoticeColour colour, const QString& iconId,
                         std::function<void()> clickAction = {}) = 0;
  virtual void PopUp() = 0;
  virtual void Clear() = 0;
  virtual void Hide() = 0;
  // How long a shown window stays up by itself; zero keeps it up until it is dismissed.
  virtual void SetCloseDelay(std::chrono::milliseconds delay) = 0;
};

// The login dialog, opened without blocking; done(true) when the user confirmed a profile
// (the dialog has made it the settings' current profile by then). signup: the user asked for a
// new account; the dialog stays open meanwhile.
class LoginPrompt {
 public:
  virtual ~LoginPrompt() = default;
  virtual void AskLogin(std::function<void(bool accepted)> done, std::function<void()> signup) = 0;
  // An account was set up elsewhere: an open dialog closes as cancelled; none open, nothing.
  virtual void CloseForSetUpAccount() = 0;
};

// The new-account wizard, opened without blocking. done(accountSetUp, connectNow) when it
// closes: connectNow for an existing account entered, which wants connecting; a new account is
// connected by its registration already.
class WizardLauncher {
 public:
  virtual ~WizardLauncher() = default;
  virtual void ShowNewAccountWizard(std::function<void(bool accountSetUp, bool connectNow)> done) = 0;
};

// A yes/no question, answered later; never a nested event loop.
class Questions {
 public:
  virtual ~Questions() = default;
  virtual void AskYesNo(const QString& text, std::function<void(bool yes)> answer) = 0;
};

// The queue of events the user has not opened yet.
class PendingEvents {
 public:
  virtual ~PendingEvents() = default;
  virtual int Count() const = 0;
  // The icon of the first pending event's type; empty when none is pending.
  virtual QString FirstIconId() const = 0;
  virtual void OpenFirst() = 0;
};

// What the controller shows in the main window.
class MainView {
 public:
  virtual ~MainView() = default;
  virtual void SetCaption(const QString& caption) = 0;
  virtual void ShowMainWindow() = 0;
  // Closing the window without quitting: to the tray where there is one, else minimised.
  virtual void CloseToBackground() = 0;
  virtual void SetXmlConsoleVisible(bool visible) = 0;
  // opacity 1.0 is opaque; onTop keeps the window above others.
  virtual void SetWindowLook(double opacity, bool onTop) = 0;
  virtual void AppendTrace(const QString& line, bool sent) = 0;
  virtual void HideTrayIcon() = 0;
  // connect: "Connect" would do something now; disconnect: there is a connection, or an attempt
  // at one, to end.
  virtual void EnableConnectionCommands(bool connect, bool disconnect) = 0;
  // Ends the event loop.
  virtual void Quit() = 0;
};

// What the account windows may ask of the main controller.
class MainControl {
 public:
  virtual ~MainControl() = default;
  virtual void Connect() = 0;
  // The connection is closed once the program is idle again.
  virtual void RequestDisconnect() = 0;
};

}  // namespace kestrum
