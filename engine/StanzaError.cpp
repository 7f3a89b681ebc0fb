/*
 * Turns a stanza's error element into one numeric code and one text. ReadStanzaError takes the
 * first child other than text as the condition and the first text child's content, then prefers a
 * code attribute that ParseDecimal accepts and otherwise maps the condition through
 * LegacyErrorCode.
 */
#include "StanzaError.h"

#include <array>
#include <utility>

#include "Interop.h"

namespace stanzer {

std::int32_t LegacyErrorCode(std::u16string_view condition) {
  static constexpr std::array<std::pair<std::u16string_view, std::int32_t>, 12> kCodes = {{
      {u"bad-request", 400},
      {u"not-authorized", 401},
      {u"forbidden", 403},
      {u"item-not-found", 404},
      {u"not-allowed", 405},
      {u"not-acceptable", 406},
      {u"registration-required", 407},
      {u"conflict", 409},
      {u"internal-server-error", 500},
      {u"feature-not-implemented", 501},
      {u"service-unavailable", 503},
      {u"remote-server-timeout", 504},
  }};
  for (const auto& [name, code] : kCodes)
    if (name == condition) return code;
  // An unknown or empty condition name falls back to the generic server error.
  return 500;
}

std::optional<std::int32_t> ParseDecimal(std::u16string_view text) {
  std::size_t i = 0;
  bool negative = false;
  // An optional sign comes first; a lone "+" or "-", like the empty string, is no number.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
    // Stopping past 2147483648 keeps the 64-bit sum from overflowing on long digit runs, yet still
    // lets "-2147483648" through to become INT32_MIN.
    if (value > 2147483648LL) return std::nullopt;
  }
  value = negative ? -value : value;
  // "2147483648" passes the loop but fails here, since only the negative side reaches that
  // magnitude.
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

namespace {
// True when every unit is a space or below it, so line breaks and indentation around child
// elements count as no text.
bool Blank(std::u16string_view s) {
  for (char16_t c : s)
    if (c > u' ') return false;
  return true;
}
}  // namespace

StanzaError ReadStanzaError(IXMLElement* error) {
  StanzaError result;
  std::u16string condition;
  std::u16string conditionText;
  auto children = Children(error);
  const auto count = Count(children.Get());
  for (std::int32_t i = 0; i < count; ++i) {
    auto child = Item(children.Get(), i);
    const auto name = Read(child.Get(), &IXMLElement::get_Name);
    if (name == u"text") {
      if (conditionText.empty()) conditionText = Read(child.Get(), &IXMLElement::get_Text);
    } else if (condition.empty()) {
      condition = name;
    }
  }
  const auto code = ParseDecimal(Attribute(error, u"code"));
  // A missing or unparsable code falls back to the condition: <item-not-found/> gives 404, an
  // unknown condition or none gives 500.
  result.code = code ? *code : LegacyErrorCode(condition);
  const auto legacyText = Read(error, &IXMLElement::get_Text);
  // The error element's own text wins when it is more than white space, then the condition's text,
  // and last the bare condition name, so the text is never empty while a condition exists.
  if (!Blank(legacyText))
    result.text = legacyText;
  else if (!conditionText.empty())
    result.text = conditionText;
  else
    result.text = condition;
  return result;
}

}  // namespace stanzer
