// A search for the first character of a kind in UTF-16 text that is quick on long runs of
// other characters, which is what received text and parsed content mostly are.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kapi {

// Position of the first unit at or after from that is one of Units, or npos. Eight units are
// compared at a time where SSE2 is there, which pays even where the units looked for are a
// dozen characters apart, as the tags of received stanzas are.
template <char16_t... Units>
std::size_t FindAnyOf(std::u16string_view text, std::size_t from) {
  const char16_t* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const auto matches = [data](std::size_t at) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(Units))))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hit));  // two bits per unit
  };
  for (; i + 8 <= n; i += 8)
    if (const unsigned hits = matches(i)) return i + static_cast<std::size_t>(__builtin_ctz(hits) / 2);
  if (i < n && n >= 8) {
    // The last few units: the final eight of the text, without those already looked at.
    const std::size_t at = n - 8;
    const unsigned hits = matches(at) & (~0u << (2 * (i - at)));
    return hits ? at + static_cast<std::size_t>(__builtin_ctz(hits) / 2) : std::u16string_view::npos;
  }
#endif
  for (; i < n; ++i)
    if (((data[i] == Units) || ...)) return i;
  return std::u16string_view::npos;
}

}  // namespace kapi
