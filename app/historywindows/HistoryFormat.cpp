/*
 * Turns stored values into what the history windows show: time stamps as text, mixed line breaks
 * as "\n", and headline text as a URL for a few schemes only.
 */
#include "historywindows/HistoryFormat.h"

#include "history/TimeStamp.h"

namespace kestrum::history {

QString FormatTime(DATE timeStamp) { return FromDate(timeStamp).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

QString NormaliseLineBreaks(const QString& text) {
  QString result = text;
  // "\r\n" goes first; replacing the lone "\r" first would turn each "\r\n" into two breaks.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

QUrl OpenableLink(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return url.host().isEmpty() ? QUrl() : url;
  if (scheme == QLatin1String("mailto") || scheme == QLatin1String("xmpp")) return url.path().isEmpty() ? QUrl() : url;
  return {};
}

}  // namespace kestrum::history
