// The protocol trace is shown and written to a log, so secrets never reach it.
#pragma once

#include <string>
#include <string_view>

namespace stanzer {

// The text with the contents of every "password" and "digest" element (login and
// registration queries) replaced by asterisks.
std::u16string MaskSecrets(std::u16string_view text);

// False when the text has no start tag of a masked element, so that it can go to the trace
// as it is; every received chunk is checked, so this is one quick pass.
bool MayHoldSecrets(std::u16string_view text);

}  // namespace stanzer
