/*
 * Routes failures to the ErrorReport in two ways. notify wraps event dispatch in a try block once
 * a report is set. A Qt message handler turns messages of one logging category into reports. The
 * route target is a QPointer, so a destroyed report ends the route instead of dangling.
 */
#include "main/KestrumApplication.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>

#include "main/ErrorReport.h"

namespace kestrum {

namespace {

const char kHandlerCategory[] = "kestrum.stanzer.handler";

QPointer<ErrorReport>& RoutedReport() {
  static QPointer<ErrorReport> report;
  return report;
}
QtMessageHandler previousHandler = nullptr;

void RouteMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  ErrorReport* report = RoutedReport().data();
  // Only messages of the handler-failure category are taken, and only while a report exists;
  // everything else goes to the handler that was installed before.
  if (report && context.category && qstrcmp(context.category, kHandlerCategory) == 0) {
    const FailureDetails failure{QString::fromLatin1(kHandlerCategory), text};
    // The message may come from another thread; a report made there is posted to the report's own
    // thread, with the failure captured by value.
    if (QThread::currentThread() == report->thread())
      report->Report(failure);
    else
      QMetaObject::invokeMethod(
          report, [report, failure] { report->Report(failure); }, Qt::QueuedConnection);
    return;
  }
  if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

void RouteHandlerFailures(ErrorReport* report) {
  static std::atomic<bool> installed{false};
  RoutedReport() = report;
  // Installs only once: a second install would record RouteMessage itself as the previous handler
  // and loop. Later calls only change the target.
  if (report && !installed.exchange(true)) previousHandler = qInstallMessageHandler(RouteMessage);
}

KestrumApplication::KestrumApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Removes the route before the application object goes away.
KestrumApplication::~KestrumApplication() { RouteHandlerFailures(nullptr); }

void KestrumApplication::SetErrorReport(ErrorReport* report) { report_ = report; }

bool KestrumApplication::notify(QObject* receiver, QEvent* event) {
  if (!report_) return QApplication::notify(receiver, event);
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    report_->Report(std::current_exception());
    // The failed event counts as not handled.
    return false;
  }
}

}  // namespace kestrum
