// What becomes of a notifier or handler that fails while the connection delivers received text:
// it costs only the rest of that one delivery, never a later stanza. The failure is written as a
// warning in the logging category "kestrum.stanzer.handler"; the program's Qt message handler
// routes that category to its error report.
#pragma once

#include <QLoggingCategory>

namespace stanzer {

Q_DECLARE_LOGGING_CATEGORY(handlerFailures)

// where: what was being delivered ("a message", "received text").
void ReportHandlerFailure(const char* where, const char* what);

}  // namespace stanzer
