// A search for the first character of a kind in UTF-16 text that is quick on long runs of
// other characters, which is what received text and parsed content mostly are.
#pragma once

#include <cstddef>
#include <string_view>

namespace kapi {

// Position of the first unit at or after from that match accepts, or npos. The text is
// checked a fixed stretch at a time without branches, which the compiler does many units at
// once; match should be a cheap branch-free test.
template <class Match>
std::size_t FindUnit(std::u16string_view text, std::size_t from, Match match) {
  constexpr std::size_t kStretch = 16;
  std::size_t i = from;
  for (; i + kStretch <= text.size(); i += kStretch) {
    unsigned found = 0;
    for (std::size_t k = 0; k < kStretch; ++k) found |= static_cast<unsigned>(match(text[i + k]));
    if (found) break;
  }
  for (; i < text.size(); ++i)
    if (match(text[i])) return i;
  return std::u16string_view::npos;
}

}  // namespace kapi
