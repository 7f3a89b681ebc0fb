// The protocol trace is shown and written to a log, so secrets never reach it.
#pragma once

#include <string>
#include <string_view>

namespace stanzer {

// The text with the contents of every "password" and "digest" element (login and
// registration queries) replaced by asterisks.
std::u16string MaskSecrets(std::u16string_view text);

}  // namespace stanzer
