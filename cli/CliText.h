// The words and the line format of kestrum-cli's output.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "Kestrum_TLB.h"

namespace cli {

// A tab, line break or backslash inside a field is written \t, \n, \\ (a carriage return \r),
// so every notification stays one line of tab-separated fields; other control characters
// are escaped as EscapeControls does.
std::string EscapeField(std::string_view field);
// Control characters other than tab and line break, which a terminal would act on, written
// \xHH (C0 and DEL) or \u00HH (C1); a byte that is no part of UTF-8 text is written \xHH.
// The server's text reaches the user's terminal only through this.
std::string EscapeControls(std::string_view text);
// "kestrum-cli: " and the text escaped, with a line break: one line for standard error.
std::string DiagnosticLine(std::string_view text);
// The fields escaped and joined by tabs, with a line break at the end.
std::string FormatLine(std::initializer_list<std::string_view> fields);

std::string StatusName(JCStatus status);
std::string PresenceTypeWord(JabberPresenceType type);
std::string ShowWord(JabberShowType show);
std::string SubscriptionWord(JabberSubscriptionType subscription);
std::string MessageTypeWord(JabberMessageType type);
std::string PacketTypeWord(JabberPacketType type);

// What "presence SHOW" asks for.
struct PresenceChoice {
  JabberPresenceType type = presAvailable;
  JabberShowType show = stNone;
};
// available chat away xa dnd invisible unavailable; nothing for any other word.
std::optional<PresenceChoice> ParseShow(std::string_view word);

}  // namespace cli
