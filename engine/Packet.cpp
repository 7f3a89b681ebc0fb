/*
 * Converts packet types to and from their attribute text through one table, where a name's
 * position is the enum's numeric value, so the table's order must follow JabberPacketType.
 */
#include "Packet.h"

#include <array>

namespace stanzer {

namespace {
constexpr std::array<std::u16string_view, 4> kTypeNames = {u"get", u"set", u"result", u"error"};
}

std::u16string PacketTypeText(JabberPacketType type) {
  const auto index = static_cast<std::size_t>(type);
  // A value outside the table gives empty text, which BuildPacketXML still writes as the type
  // attribute.
  return index < kTypeNames.size() ? std::u16string(kTypeNames[index]) : std::u16string();
}

bool PacketTypeFromText(std::u16string_view text, JabberPacketType& type) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == text) {
      type = static_cast<JabberPacketType>(i);
      return true;
    }
  }
  // On no match the caller's earlier type is left unchanged.
  return false;
}

}  // namespace stanzer
