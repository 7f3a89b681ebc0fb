// The application object: a failure that reaches the event loop goes to the error report
// instead of ending the program, and so do the engine's reports of failed handlers.
#pragma once

#include <QApplication>

namespace kestrum {

class ErrorReport;

class KestrumApplication : public QApplication {
 public:
  KestrumApplication(int& argc, char** argv);
  ~KestrumApplication() override;

  // From now on failures go to report (null: back to the default handling).
  void SetErrorReport(ErrorReport* report);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  ErrorReport* report_ = nullptr;
};

// Routes the Qt messages of the engine's handler-failure category to report; other messages go
// to the handler that was installed before. Null removes the route.
void RouteHandlerFailures(ErrorReport* report);

}  // namespace kestrum
