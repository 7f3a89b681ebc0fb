// The error report: a failure that nothing else handled is appended to error.log, recorded in
// the history and shown once control is back in the event loop; the program then goes on.
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <vector>

#include "tlb/KAPI.h"

namespace kestrum {

class TextLog;

struct FailureDetails {
  QString className;  // "std::runtime_error", or a category for failures without a class
  QString message;
};

// The "Kestrum Exception" window.
class ErrorReportView {
 public:
  virtual ~ErrorReportView() = default;
  virtual void ShowErrorReport(const FailureDetails& failure, const QString& logPath) = 0;
};

class ErrorReport : public QObject {
 public:
  static constexpr const char16_t* kHistoryType = u"Kestrum.App.Exception";

  // services: where the history record goes (WriteEventToDB); may be null.
  ErrorReport(const TextLog& log, IKAPIServices* services, ErrorReportView& view);

  // Logs and records at once; the window comes later, from the event loop, so a failure inside
  // a notification never opens a window there.
  void Report(const FailureDetails& failure);
  void Report(std::exception_ptr failure);

  // The class name and message of a raised failure.
  static FailureDetails Describe(std::exception_ptr failure);
  // The lines error.log gets for a failure (each ended with CR LF when written).
  static QStringList LogLines(const FailureDetails& failure, const QDateTime& when);

 private:
  void ShowQueued();

  const TextLog& log_;
  IKAPIServices* services_;
  ErrorReportView& view_;
  std::vector<FailureDetails> toShow_;
};

}  // namespace kestrum
