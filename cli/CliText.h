// The words and the line format of kestrum-cli's output.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "Kestrum_TLB.h"

namespace cli {

// A tab, line break or backslash inside a field is written \t, \n, \\ (a carriage return \r),
// so every notification stays one line of tab-separated fields.
std::string EscapeField(std::string_view field);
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
