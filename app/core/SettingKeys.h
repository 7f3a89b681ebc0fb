// The plain values of Config.xml, each declared once: its element name, the member of TSettings
// it fills (which gives its type) and its value when the file has none. Reading, writing and the
// preferences dialog go through these tables. Each group is one run of elements in the order the
// file keeps them, so writing them group by group keeps the file's layout.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "core/Settings.h"

namespace kestrum {

struct TSettingKey {
  using Member = std::variant<bool TSettings::*, int TSettings::*, std::uint8_t TSettings::*, QString TSettings::*>;
  const char* name;
  Member member;
  int defaultNumber = 0;       // numbers: the value when the element is absent or zero
  bool omitWhenEmpty = false;  // strings: no element for an empty value
};

enum class TSettingGroup {
  Remote,           // "remote": every plain value, before the fonts and lists
  LocalHead,        // "local": before the profiles
  LocalIconSet,     // "local": after the hot keys
  LocalConnection,  // "local": after the icon sets, before the proxy password
  LocalTail,        // "local": after the proxy password
};

std::span<const TSettingKey> SettingKeys(TSettingGroup group);

// Sets each value of the group from the current section; an absent section gives the defaults.
void ReadSettingKeys(TSettings& settings, const TXMLSettings& xml, bool sectionPresent, TSettingGroup group);
void WriteSettingKeys(const TSettings& settings, TXMLSettings& xml, TSettingGroup group);

}  // namespace kestrum
