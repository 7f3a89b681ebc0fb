/*
 * Defines the category so that warnings and above are on by default, and writes each failure as
 * one warning.
 */
#include "HandlerFailure.h"

namespace stanzer {

Q_LOGGING_CATEGORY(handlerFailures, "kestrum.stanzer.handler", QtWarningMsg)

void ReportHandlerFailure(const char* where, const char* what) {
  qCWarning(handlerFailures, "Stanzer: handling %s failed: %s", where, what);
}

}  // namespace stanzer
