// Reading the error child of a stanza. Older servers give a numeric "code" and a text;
// current ones give a condition element (and often no code), which is mapped to the
// matching legacy code so callers see one kind of answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Kestrum_TLB.h"

namespace stanzer {

struct StanzaError {
  std::int32_t code = 0;
  std::u16string text;
};

// The legacy code of a condition name; 500 for a condition without one.
std::int32_t LegacyErrorCode(std::u16string_view condition);
// A decimal integer, or nothing.
std::optional<std::int32_t> ParseDecimal(std::u16string_view text);
StanzaError ReadStanzaError(IXMLElement* error);

}  // namespace stanzer
