/*
 * Prints a QString for GoogleTest in double quotes, converted with toStdString.
 */
#include "support/QtPrinters.h"

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
