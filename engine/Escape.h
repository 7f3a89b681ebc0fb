// Entity escaping of text as the element model does it, so JIDs hold the same escaped form
// as element content. Works on UTF-16 directly: no character is lost.
#pragma once

#include <string>
#include <string_view>

namespace stanzer {

// References to the five predefined entities are kept; any other "&" becomes "&amp;".
std::u16string XMLEscape(std::u16string_view text, bool escapeApostrophes);
// Only the five predefined entities are turned back; other references are dropped.
std::u16string XMLUnescape(std::u16string_view text);

}  // namespace stanzer
