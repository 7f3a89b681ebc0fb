/*
 * Escapes and unescapes the five predefined XML entities directly on UTF-16 text. For each "&",
 * XMLEscape looks ahead to the next space or semicolon and keeps a bare "&" when that stretch is
 * one of the five references, so text that is already escaped is not escaped twice. XMLUnescape
 * turns those five back into characters and drops any other reference.
 */
#include "Escape.h"

#include <array>

namespace stanzer {

namespace {

bool IsPredefinedReference(std::u16string_view stretch) {
  static constexpr std::array<std::u16string_view, 5> kRefs = {u"&amp;", u"&quot;", u"&apos;", u"&lt;", u"&gt;"};
  for (auto ref : kRefs)
    if (stretch == ref) return true;
  return false;
}

bool EntityChar(std::u16string_view name, char16_t& out) {
  if (name == u"amp")
    out = u'&';
  else if (name == u"quot")
    out = u'"';
  else if (name == u"apos")
    out = u'\'';
  else if (name == u"lt")
    out = u'<';
  else if (name == u"gt")
    out = u'>';
  else
    return false;
  return true;
}

}  // namespace

std::u16string XMLEscape(std::u16string_view text, bool escapeApostrophes) {
  std::u16string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'&': {
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != u' ' && text[end] != u';') ++end;
        // The stretch includes its terminator when there is one. In "&lt;x", end stops at the ";"
        // at index 3 and len is 4, giving "&lt;", so a bare "&" is written and "lt;" follows
        // unchanged. In "& b", the stretch is "& ", which becomes "&amp;".
        const std::size_t len = (end < text.size() ? end + 1 : text.size()) - i;
        out += IsPredefinedReference(text.substr(i, len)) ? u"&" : u"&amp;";
        break;
      }
      case u'\'':
        out += escapeApostrophes ? u"&apos;" : u"'";
        break;
      case u'"':
        out += u"&quot;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::u16string XMLUnescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'&') {
      out += text[i++];
      continue;
    }
    const std::size_t semi = text.find(u';', i + 1);
    std::u16string_view name;
    std::size_t next;
    if (semi == std::u16string_view::npos) {
      // No terminator: the rest of the text is swallowed as a (broken) reference.
      name = text.size() - 1 > i ? text.substr(i + 1, text.size() - 2 - i) : std::u16string_view();
      next = text.size();
    } else {
      name = text.substr(i + 1, semi - i - 1);
      next = semi + 1;
    }
    char16_t c;
    // A name that is none of the five adds nothing, so "&nbsp;" vanishes from the output entirely.
    if (EntityChar(name, c)) out += c;
    i = next;
  }
  return out;
}

}  // namespace stanzer
