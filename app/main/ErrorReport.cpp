/*
 * Turns a raised failure into a class name and message, appends it to the text log, writes it as a
 * history event when services are present, and queues it for the view. Report does the logging and
 * recording at once and swallows any failure of either. Showing happens later in ShowQueued, which
 * a queued call runs once control is back in the event loop. toShow_ carries the pending failures
 * between the two steps, so several reports made before the loop runs are shown by one ShowQueued
 * pass.
 */
#include "main/ErrorReport.h"

#include <QDateTime>
#include <QStringList>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "history/TimeStamp.h"
#include "kapi/QtString.h"
#include "main/TextLog.h"

namespace kestrum {

namespace {

// __cxa_demangle allocates with malloc, so the unique_ptr releases it with std::free; a non-zero
// status or null result falls back to the raw mangled name.
QString Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

}  // namespace

ErrorReport::ErrorReport(const TextLog& log, IKAPIServices* services, ErrorReportView& view)
    : log_(log), services_(services), view_(view) {}

// Rethrows to learn the failure's type: a std::exception gives its dynamic type through typeid and
// its what() text; anything else takes its type from the ABI's current exception type, or
// "unknown" when that is null.
FailureDetails ErrorReport::Describe(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return {Demangle(typeid(error).name()), QString::fromUtf8(error.what())};
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return {type ? Demangle(type->name()) : QStringLiteral("unknown"), QStringLiteral("An unknown failure")};
  }
}

// Three lines per failure: a timestamp, then "** std::runtime_error: boom" for that class and
// message, then an empty line that separates entries in the log.
QStringList ErrorReport::LogLines(const FailureDetails& failure, const QDateTime& when) {
  return {QStringLiteral("Error Occurred at: ") + when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
          QStringLiteral("** ") + failure.className + QStringLiteral(": ") + failure.message, QString()};
}

void ErrorReport::Report(std::exception_ptr failure) { Report(Describe(failure)); }

void ErrorReport::Report(const FailureDetails& failure) {
  // Nothing here may raise again: this is where failures end.
  try {
    for (const QString& line : LogLines(failure, QDateTime::currentDateTime())) log_.AppendLine(line);
    if (services_) {
      const auto type = kapi::BStr(std::u16string_view(kHistoryType));
      const auto empty = kapi::ToBStr(QString());
      const auto name = kapi::ToBStr(QStringLiteral("Kestrum"));
      const auto text = kapi::ToBStr(failure.className + QStringLiteral(": ") + failure.message);
      // No open event database is no reason to lose the report; the log has it.
      services_->WriteEventToDB(type.Get(), history::Now(), hedIncoming, empty.Get(), name.Get(), text.Get(),
                                empty.Get(), empty.Get());
    }
  } catch (...) {
  }
  // Queued even when logging or recording failed, so the user still sees the failure.
  toShow_.push_back(failure);
  // Only the first failure since the last ShowQueued schedules a call; later ones join the vector
  // and are shown by that same call.
  if (toShow_.size() == 1)
    QMetaObject::invokeMethod(
        this, [this] { ShowQueued(); }, Qt::QueuedConnection);
}

void ErrorReport::ShowQueued() {
  // The list is emptied before showing, so a report made while a window is open starts a new list
  // and schedules its own call instead of being lost or shown twice.
  const auto failures = std::exchange(toShow_, {});
  for (const auto& failure : failures) view_.ShowErrorReport(failure, log_.Path());
}

}  // namespace kestrum
