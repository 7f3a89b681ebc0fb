// UTF-8 <-> UTF-16 conversion. Ill-formed input becomes U+FFFD; nothing else is lost.
#pragma once

#include <string>
#include <string_view>

namespace kapi {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace kapi
