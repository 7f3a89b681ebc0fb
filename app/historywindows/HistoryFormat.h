// How the history windows show stored values.
#pragma once

#include "kapi/Types.h"

#include <QString>
#include <QUrl>

namespace kestrum::history {

// "dd/MM/yyyy hh:mm:ss" in local time, as the store writes its time stamps.
QString FormatTime(DATE timeStamp);

// Line breaks of any kind ("\r\n", "\r", "\n") as "\n", the one break a Qt text box knows.
QString NormaliseLineBreaks(const QString& text);

// A headline's link as the desktop may open it: only http, https (with a host), mailto and
// xmpp; anything else (file:, javascript:, a program's own scheme) gives an empty URL.
QUrl OpenableLink(const QString& text);

}  // namespace kestrum::history
