// Text escaping of the element model, shared by the XML library and the engine's JIDs so both
// hold the same escaped form. The routines look only at ASCII characters, so they give the same
// result on UTF-8 bytes and on UTF-16 units, and every other character passes through untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "kapi/FindUnit.h"

namespace kapi {

namespace xmlescape {

template <class C>
bool HasAsciiAt(std::basic_string_view<C> text, std::size_t pos, std::string_view ascii) {
  if (text.size() - pos < ascii.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i)
    if (text[pos + i] != static_cast<C>(static_cast<unsigned char>(ascii[i]))) return false;
  return true;
}

template <class C>
bool EqualsAscii(std::basic_string_view<C> text, std::string_view ascii) {
  return text.size() == ascii.size() && HasAsciiAt(text, 0, ascii);
}

template <class C>
void AppendAscii(std::basic_string<C>& out, std::string_view ascii) {
  for (char c : ascii) out.push_back(static_cast<C>(c));
}

inline constexpr std::string_view kPredefinedRefs[] = {"&amp;", "&quot;", "&apos;", "&lt;", "&gt;"};

}  // namespace xmlescape

// True when one of the five predefined entity references starts at pos. Because their names
// hold no blank or semicolon, this is the same as "the stretch from the ampersand to the next
// blank or semicolon is a reference", without scanning further than six characters.
template <class C>
bool IsPredefinedRefAt(std::basic_string_view<C> text, std::size_t pos) {
  for (std::string_view ref : xmlescape::kPredefinedRefs)
    if (xmlescape::HasAsciiAt(text, pos, ref)) return true;
  return false;
}

// True when text (starting with an ampersand) could still grow into a predefined reference.
template <class C>
bool IsPredefinedRefPrefix(std::basic_string_view<C> text) {
  for (std::string_view ref : xmlescape::kPredefinedRefs)
    if (text.size() < ref.size() && xmlescape::HasAsciiAt(text, 0, ref.substr(0, text.size()))) return true;
  return false;
}

// Appends the escaped form of text. An ampersand that already starts a predefined reference
// is kept, so escaped text is not escaped twice. The string is grown once to the length it
// needs: replacements appended a run at a time would grow it a doubling at a time and leave
// that room unused (in every element of a parsed tree).
template <class C>
void AppendXMLEscaped(std::basic_string<C>& out, std::basic_string_view<C> text, bool escapeApostrophes) {
  constexpr std::size_t npos = std::basic_string_view<C>::npos;
  // The next character that may need escaping.
  const auto special = [&](std::size_t from) -> std::size_t {
    if constexpr (std::is_same_v<C, char16_t>) {
      return escapeApostrophes ? FindAnyOf<u'&', u'\'', u'"', u'<', u'>'>(text, from)
                               : FindAnyOf<u'&', u'"', u'<', u'>'>(text, from);
    } else {
      return text.find_first_of(escapeApostrophes ? "&'\"<>" : "&\"<>", from);
    }
  };
  const auto replacement = [&](std::size_t i) -> std::string_view {
    switch (text[i]) {
      case C('&'):
        return IsPredefinedRefAt(text, i) ? "&" : "&amp;";
      case C('\''):
        return "&apos;";
      case C('"'):
        return "&quot;";
      case C('<'):
        return "&lt;";
      default:
        return "&gt;";
    }
  };
  const std::size_t first = special(0);
  if (first == npos) {
    out.append(text);
    return;
  }
  std::size_t added = 0;
  for (std::size_t i = first; i != npos; i = special(i + 1)) added += replacement(i).size() - 1;
  out.reserve(out.size() + text.size() + added);
  std::size_t run = 0;
  for (std::size_t i = first; i != npos; i = special(i + 1)) {
    out.append(text.data() + run, i - run);
    xmlescape::AppendAscii(out, replacement(i));
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

template <class C>
std::basic_string<C> XMLEscape(std::basic_string_view<C> text, bool escapeApostrophes) {
  std::basic_string<C> out;
  out.reserve(text.size() + text.size() / 8);
  AppendXMLEscaped(out, text, escapeApostrophes);
  return out;
}

// Replaces the five predefined references by their characters and drops every other
// reference. Without a closing semicolon the rest of the text is taken as a reference whose
// name ends before the last character.
template <class C>
std::basic_string<C> XMLUnescape(std::basic_string_view<C> text) {
  std::basic_string<C> out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t amp = text.find(C('&'), i);
    if (amp == std::basic_string_view<C>::npos) {
      out.append(text.data() + i, n - i);
      break;
    }
    out.append(text.data() + i, amp - i);
    const std::size_t semi = text.find(C(';'), amp + 1);
    std::basic_string_view<C> name;
    bool usable = true;
    if (semi == std::basic_string_view<C>::npos) {
      if (amp + 1 < n) name = text.substr(amp + 1, n - amp - 2);
      // Byte-wise, the name then ends with the leading bytes of a non-ASCII last character.
      if constexpr (sizeof(C) > 1) usable = static_cast<std::uint32_t>(text[n - 1]) < 0x80;
      i = n;
    } else {
      name = text.substr(amp + 1, semi - amp - 1);
      i = semi + 1;
    }
    if (!usable) continue;
    if (xmlescape::EqualsAscii(name, "amp"))
      out.push_back(C('&'));
    else if (xmlescape::EqualsAscii(name, "quot"))
      out.push_back(C('"'));
    else if (xmlescape::EqualsAscii(name, "apos"))
      out.push_back(C('\''));
    else if (xmlescape::EqualsAscii(name, "lt"))
      out.push_back(C('<'));
    else if (xmlescape::EqualsAscii(name, "gt"))
      out.push_back(C('>'));
  }
  return out;
}

inline std::string XMLEscape(std::string_view text, bool escapeApostrophes) {
  return XMLEscape<char>(text, escapeApostrophes);
}
inline std::u16string XMLEscape(std::u16string_view text, bool escapeApostrophes) {
  return XMLEscape<char16_t>(text, escapeApostrophes);
}
inline std::string XMLUnescape(std::string_view text) { return XMLUnescape<char>(text); }
inline std::u16string XMLUnescape(std::u16string_view text) { return XMLUnescape<char16_t>(text); }

}  // namespace kapi
