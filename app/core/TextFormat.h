// printf-style formatting of looked-up texts: %s, %d, %u, %x, %f (with flags, width and
// precision) and %%. Arguments are taken in order; a missing argument formats as nothing, so a
// translated text with one placeholder too many cannot crash the program.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kestrum {

QString FormatText(const QString& format, const QVariantList& args);

// The number of %s and %d/%u/%x/%f placeholders of a format ("%%" excluded).
struct TPlaceholderCount {
  int strings = 0;
  int numbers = 0;
  bool operator==(const TPlaceholderCount&) const = default;
};
TPlaceholderCount CountPlaceholders(const QString& format);

// The text without its carriage returns and line feeds (values of settings files are one line).
QString WithoutLineBreaks(QString text);

}  // namespace kestrum
