/*
 * Formats printf-like templates with QVariant arguments and counts their placeholders. FormatText
 * and CountPlaceholders scan in the same way: "%%" is a literal percent, ParsePlaceholder reads
 * flags, width, precision and one of "sdiuxXf", and anything else after a '%' is copied or skipped
 * as plain text. Arguments are consumed in order, and a missing one becomes an empty QVariant.
 */
#include "core/TextFormat.h"

namespace kestrum {

namespace {

struct Placeholder {
  QString flags;
  QString width;
  QString precision;  // with its dot
  QChar conversion;
  qsizetype end = 0;  // index after the conversion character
};

// Parses the placeholder starting at format[at] == '%'; conversion is null when it is not one.
Placeholder ParsePlaceholder(const QString& format, qsizetype at) {
  Placeholder found;
  qsizetype i = at + 1;
  while (i < format.size() && QStringLiteral("-+ 0#").contains(format[i])) found.flags += format[i++];
  while (i < format.size() && format[i].isDigit()) found.width += format[i++];
  if (i < format.size() && format[i] == '.') {
    found.precision += format[i++];
    while (i < format.size() && format[i].isDigit()) found.precision += format[i++];
  }
  // A language file is text anyone can edit; a huge width must not exhaust memory.
  if (found.width.size() > 3) found.width = QStringLiteral("999");
  if (found.precision.size() > 3) found.precision = QStringLiteral(".99");
  // Length modifiers are not accepted, so "%ld" is not a placeholder and is copied as it stands.
  if (i < format.size() && QStringLiteral("sdiuxXf").contains(format[i])) {
    found.conversion = format[i];
    found.end = i + 1;
  }
  return found;
}

}  // namespace

QString FormatText(const QString& format, const QVariantList& args) {
  QString out;
  int next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const Placeholder found = ParsePlaceholder(format, i);
    // A lone '%' or one before an unknown character is copied, and scanning resumes at the next
    // character, so "%q" stays "%q".
    if (found.conversion.isNull()) {
      out += format[i];
      continue;
    }
    const QVariant arg = next < args.size() ? args[next] : QVariant();
    ++next;
    const QByteArray printfHead = ('%' + found.flags + found.width + found.precision).toLatin1();
    const char c = found.conversion.toLatin1();
    if (c == 's') {
      QString text = arg.toString();
      // Precision truncates the text and width pads it with spaces: "%.3s" with "abcdef" gives
      // "abc", and '-' pads on the right; other flags have no effect here.
      if (!found.precision.isEmpty()) text.truncate(found.precision.mid(1).toInt());
      const int width = found.width.toInt();
      out += found.flags.contains('-') ? text.leftJustified(width) : text.rightJustified(width);
    } else if (c == 'f') {
      out += QString::asprintf((printfHead + 'f').constData(), arg.toDouble());
    } else if (c == 'u' || c == 'x' || c == 'X') {
      out += QString::asprintf((printfHead + "ll" + c).constData(), arg.toULongLong());
    } else {
      out += QString::asprintf((printfHead + "lld").constData(), arg.toLongLong());
    }
    i = found.end - 1;
  }
  return out;
}

// "%s has %d of %5.1f" counts one string and two numbers; "%%" and unknown placeholders are not
// counted.
TPlaceholderCount CountPlaceholders(const QString& format) {
  TPlaceholderCount count;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    const Placeholder found = ParsePlaceholder(format, i);
    if (found.conversion.isNull()) continue;
    if (found.conversion == 's')
      ++count.strings;
    else
      ++count.numbers;
    i = found.end - 1;
  }
  return count;
}

// Breaks are removed rather than replaced, so "a\r\nb" becomes "ab".
QString WithoutLineBreaks(QString text) {
  text.remove('\r');
  text.remove('\n');
  return text;
}

}  // namespace kestrum
