// Readable GoogleTest failure messages for Qt strings (found by argument-dependent lookup).
#pragma once

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out);
QT_END_NAMESPACE
