/*
 * Parses the opening of a server's XML stream from the text received so far, and builds the
 * client's own opening tag. FindStreamHeader skips a byte order mark, white space, XML
 * declarations and comments. It then checks that the first start tag has the local name stream and
 * finds that tag's end outside quoted values. It returns nothing while the text is incomplete and
 * throws through NotAStream when it cannot be a stream opening. Attribute and Unescape extract id
 * and version.
 */
#include "StreamHeader.h"

#include <cstdint>

#include "TransportError.h"
#include "kapi/Utf.h"

namespace stanzer::net {
namespace {

[[noreturn]] void NotAStream(const std::string& why) {
  throw TransportError(TransportFailure::Error, "the server did not open an XML stream: " + why);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Resolves the predefined entities and character references of an attribute value.
std::string Unescape(std::string_view value) {
  std::string out;
  while (!value.empty()) {
    const auto amp = value.find('&');
    out.append(value.substr(0, amp));
    if (amp == std::string_view::npos) break;
    value.remove_prefix(amp);
    const auto semi = value.find(';');
    if (semi == std::string_view::npos) NotAStream("unterminated entity in an attribute");
    const std::string_view name = value.substr(1, semi - 1);
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      // A character reference is decimal, or hexadecimal after "#x": "&#x41;" and "&#65;" both
      // give 'A'. Zero, values above 0x10ffff and any digits stoul leaves unread are refused.
      const bool hex = name[1] == 'x';
      const std::string digits(name.substr(hex ? 2 : 1));
      std::size_t used = 0;
      unsigned long code = 0;
      try {
        code = std::stoul(digits, &used, hex ? 16 : 10);
      } catch (const std::exception&) {
        used = 0;
      }
      if (digits.empty() || used != digits.size() || code == 0 || code > 0x10ffff)
        NotAStream("bad character reference in an attribute");
      kapi::AppendUtf8(out, static_cast<char32_t>(code));
    } else {
      NotAStream("unknown entity in an attribute");
    }
    value.remove_prefix(semi + 1);
  }
  return out;
}

// The value of attribute wanted in the attribute text of a start tag, if present.
std::optional<std::string> Attribute(std::string_view attributes, std::string_view wanted) {
  // Returns the first attribute named wanted. Attributes before it are still parsed, so a
  // malformed one earlier throws.
  std::size_t i = 0;
  const auto skipSpace = [&] {
    while (i < attributes.size() && IsSpace(attributes[i])) ++i;
  };
  for (;;) {
    skipSpace();
    // A '/' ends the attribute list of a self-closing tag.
    if (i >= attributes.size() || attributes[i] == '/') return std::nullopt;
    const std::size_t nameStart = i;
    while (i < attributes.size() && !IsSpace(attributes[i]) && attributes[i] != '=') ++i;
    const std::string_view name = attributes.substr(nameStart, i - nameStart);
    skipSpace();
    if (i >= attributes.size() || attributes[i] != '=') NotAStream("attribute without a value");
    ++i;
    skipSpace();
    if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\'')) NotAStream("unquoted attribute");
    const char quote = attributes[i++];
    const auto end = attributes.find(quote, i);
    if (end == std::string_view::npos) NotAStream("unterminated attribute");
    if (name == wanted) return Unescape(attributes.substr(i, end - i));
    i = end + 1;
  }
}

}  // namespace

std::optional<StreamOpening> FindStreamHeader(std::string_view received) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Text that is only the beginning of the byte order mark could still become one, so it counts as
  // incomplete.
  if (received.size() < kByteOrderMark.size() && kByteOrderMark.substr(0, received.size()) == received)
    return std::nullopt;
  std::size_t i = received.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
  for (;;) {
    while (i < received.size() && IsSpace(received[i])) ++i;
    if (i >= received.size()) return std::nullopt;
    if (received[i] != '<') NotAStream("text before the stream header");
    const std::string_view at = received.substr(i);
    // Received "<?" or "<!-" waits for more text rather than being judged as the tag.
    if (at.size() < 4) {
      // Too short to tell a declaration or comment from the tag itself.
      if (std::string_view("<!--").substr(0, at.size()) == at || std::string_view("<?").substr(0, at.size()) == at)
        return std::nullopt;
    }
    if (at.substr(0, 2) == "<?") {
      const auto end = at.find("?>");
      if (end == std::string_view::npos) return std::nullopt;
      i += end + 2;
      continue;
    }
    if (at.substr(0, 4) == "<!--") {
      const auto end = at.find("-->", 4);
      if (end == std::string_view::npos) return std::nullopt;
      i += end + 3;
      continue;
    }
    // Any other "<!" markup, such as a DOCTYPE, is refused.
    if (at.size() >= 2 && at[1] == '!') NotAStream("unexpected markup before the stream header");
    break;
  }

  // The start tag: its name, then attributes up to the first '>' outside quotes.
  const std::size_t tagStart = i;
  std::size_t nameEnd = i + 1;
  while (nameEnd < received.size() && !IsSpace(received[nameEnd]) && received[nameEnd] != '>' &&
         received[nameEnd] != '/')
    ++nameEnd;
  if (nameEnd >= received.size()) return std::nullopt;
  const std::string_view name = received.substr(tagStart + 1, nameEnd - tagStart - 1);
  const auto colon = name.find(':');
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  // Only the local part is checked, so any prefix, as in "stream:stream", passes.
  if (local != "stream") NotAStream("the first element is <" + std::string(name) + ">");

  char quote = 0;
  std::size_t end = nameEnd;
  // Quotes are tracked so that a '>' inside an attribute value does not end the tag.
  for (; end < received.size(); ++end) {
    const char c = received[end];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (end >= received.size()) return std::nullopt;

  StreamOpening opening;
  // From "<stream:stream id='a&amp;b' version='1.0'>" this gives id "a&b" and version "1.0". A
  // missing attribute gives empty text.
  opening.id = Attribute(received.substr(nameEnd, end - nameEnd), "id").value_or(std::string());
  opening.version = Attribute(received.substr(nameEnd, end - nameEnd), "version").value_or(std::string());
  // The header keeps everything received up to and including the '>', the prolog too; rest is the
  // text after it.
  opening.header = std::string(received.substr(0, end + 1));
  opening.rest = std::string(received.substr(end + 1));
  return opening;
}

std::string BuildStreamHeader(std::string_view server, bool versioned) {
  // Bytes up to 0x20 and DEL are trimmed from both ends before escaping.
  const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; };
  while (!server.empty() && isTrimmed(server.front())) server.remove_prefix(1);
  while (!server.empty() && isTrimmed(server.back())) server.remove_suffix(1);
  // Not the element model's escaping (kapi/XmlEscape.h), which keeps an ampersand that starts a
  // reference: the server name is plain text, so every ampersand is escaped.
  std::string to;
  for (char c : server) {
    switch (c) {
      case '&':
        to += "&amp;";
        break;
      case '<':
        to += "&lt;";
        break;
      case '"':
        to += "&quot;";
        break;
      default:
        to += c;
    }
  }
  // Only a versioned header carries version="1.0". Both forms declare jabber:client as the default
  // namespace and bind the stream prefix.
  return "<stream:stream to=\"" + to + (versioned ? "\" version=\"1.0" : "") +
         "\" xmlns=\"jabber:client\" xmlns:stream=\"http://etherx.jabber.org/streams\">";
}

}  // namespace stanzer::net
