#include "CliText.h"

namespace cli {

namespace {

// Only the low eight bits of value are written, as two lower-case hex digits after the prefix:
// 0x1B with "\\x" gives \x1b.
void AppendHex(std::string& out, const char* prefix, unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length;
  unsigned min;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, so its bytes are escaped one at a
  // time.
  if (i + length > text.size()) return 0;
  // Keeps the payload bits of the lead byte: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  unsigned code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, which is below 0x800), values above U+10FFFF
  // and UTF-16 surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Appends the character at text[i], escaped when it is a control character or no UTF-8;
// returns the number of bytes taken. Callers deal with tab and line break first.
std::size_t AppendEscaped(std::string& out, std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  const auto length = SequenceLength(text, i);
  // Only the bad byte is consumed, so the next byte gets its own chance to start a valid sequence.
  if (length == 0) {
    AppendHex(out, "\\x", byte);
    return 1;
  }
  if (length == 1) {
    // C0 controls and DEL.
    if (byte < 0x20 || byte == 0x7F)
      AppendHex(out, "\\x", byte);
    else
      out += text[i];
    return 1;
  }
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (byte == 0xC2 && second <= 0x9F) {
    AppendHex(out, "\\u00", second);
  } else {
    // Any other valid multi-byte character is copied unchanged.
    out.append(text.substr(i, length));
  }
  return length;
}

}  // namespace

namespace {
// Printable ASCII other than the backslash stands for itself.
bool IsPlain(char c) { return c >= 0x20 && c < 0x7F && c != '\\'; }
}  // namespace

std::string EscapeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size();) {
    // Most of a field is plain text: taken in one piece.
    std::size_t plain = i;
    while (plain < field.size() && IsPlain(field[plain])) ++plain;
    if (plain > i) {
      out.append(field.substr(i, plain - i));
      i = plain;
      continue;
    }
    // Only a non-plain byte reaches this point. The backslash is doubled so that a reader can tell
    // an escape from a literal backslash.
    switch (field[i]) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        // Skips the shared ++i below, because AppendEscaped already reports how many bytes it
        // took.
        i += AppendEscaped(out, field, i);
        continue;
    }
    ++i;
  }
  return out;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Diagnostics are free text, not tab-separated fields, so tab and line break pass through
    // unchanged. A backslash is copied as it is, because AppendEscaped treats it as printable
    // ASCII.
    if (text[i] == '\t' || text[i] == '\n') {
      out += text[i++];
      continue;
    }
    i += AppendEscaped(out, text, i);
  }
  return out;
}

std::string DiagnosticLine(std::string_view text) { return "kestrum-cli: " + EscapeControls(text) + "\n"; }

// For example, {"msg", "a<TAB>b"} gives msg, a real tab, then a\tb with a backslash and t, then a
// line break.
std::string FormatLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  bool first = true;
  for (auto field : fields) {
    if (!first) line += '\t';
    first = false;
    line += EscapeField(field);
  }
  line += '\n';
  return line;
}

// A value with no case here comes out as its number, so every status prints something; the word
// functions below work the same way.
std::string StatusName(JCStatus status) {
  switch (status) {
    case jcsOK:
      return "jcsOK";
    case jcsAuthBadUsername:
      return "jcsAuthBadUsername";
    case jcsAuthBadPassword:
      return "jcsAuthBadPassword";
    case jcsAuthNotSupported:
      return "jcsAuthNotSupported";
    case jcsAuthNoMethods:
      return "jcsAuthNoMethods";
    case jcsCommHostNotFound:
      return "jcsCommHostNotFound";
    case jcsCommConnectionResetByPeer:
      return "jcsCommConnectionResetByPeer";
    case jcsCommError:
      return "jcsCommError";
    case jcsCommStreamError:
      return "jcsCommStreamError";
  }
  return std::to_string(static_cast<int>(status));
}

std::string PresenceTypeWord(JabberPresenceType type) {
  switch (type) {
    case presUnavailable:
      return "unavailable";
    case presAvailable:
      return "available";
    case presInvisible:
      return "invisible";
    case presSubscribe:
      return "subscribe";
    case presUnsubscribe:
      return "unsubscribe";
    case presSubscribed:
      return "subscribed";
    case presUnsubscribed:
      return "unsubscribed";
    case presError:
      return "error";
  }
  return std::to_string(static_cast<int>(type));
}

std::string ShowWord(JabberShowType show) {
  switch (show) {
    case stNone:
      return "none";
    case stChat:
      return "chat";
    case stAway:
      return "away";
    case stExAway:
      return "xa";
    case stDND:
      return "dnd";
  }
  return std::to_string(static_cast<int>(show));
}

std::string SubscriptionWord(JabberSubscriptionType subscription) {
  switch (subscription) {
    case subNone:
      return "none";
    case subFrom:
      return "from";
    case subTo:
      return "to";
    case subBoth:
      return "both";
    case subRemove:
      return "remove";
  }
  return std::to_string(static_cast<int>(subscription));
}

std::string MessageTypeWord(JabberMessageType type) {
  switch (type) {
    case mtNormal:
      return "normal";
    case mtChat:
      return "chat";
    case mtGroupChat:
      return "groupchat";
    case mtHeadline:
      return "headline";
  }
  return std::to_string(static_cast<int>(type));
}

std::string PacketTypeWord(JabberPacketType type) {
  switch (type) {
    case pktGet:
      return "get";
    case pktSet:
      return "set";
    case pktResult:
      return "result";
    case pktError:
      return "error";
  }
  return std::to_string(static_cast<int>(type));
}

// Matching is exact and case-sensitive. "invisible" and "unavailable" change the presence type and
// leave show at stNone.
std::optional<PresenceChoice> ParseShow(std::string_view word) {
  if (word == "available") return PresenceChoice{presAvailable, stNone};
  if (word == "chat") return PresenceChoice{presAvailable, stChat};
  if (word == "away") return PresenceChoice{presAvailable, stAway};
  if (word == "xa") return PresenceChoice{presAvailable, stExAway};
  if (word == "dnd") return PresenceChoice{presAvailable, stDND};
  if (word == "invisible") return PresenceChoice{presInvisible, stNone};
  if (word == "unavailable") return PresenceChoice{presUnavailable, stNone};
  return std::nullopt;
}

}  // namespace cli
