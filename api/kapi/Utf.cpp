/*
 * Converts between UTF-8 and UTF-16 and replaces malformed input with U+FFFD rather than failing.
 * Runs of eight ASCII units are tested with one masked 64- or 128-bit load and copied as a block;
 * other characters are decoded one at a time. Utf8ToUtf16 over-allocates to the input length and
 * trims afterwards. Utf16ToUtf8 first measures the exact output with Utf8Length, so its writes
 * through a raw pointer fit the sized string.
 */
#include "kapi/Utf.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kapi {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Received text and markup are mostly ASCII: eight characters at a time are checked for a high
// bit and copied in one go, and the output is written through a pointer into a buffer sized
// beforehand.
constexpr std::size_t kBlock = 8;

bool AsciiBlock(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  // Tests the high bit of all eight bytes at once. The block is pure ASCII only when none is set.
  return (word & 0x8080808080808080ULL) == 0;
}

bool AsciiBlock(const char16_t* p) {
  std::uint64_t words[2];
  std::memcpy(words, p, sizeof words);
  // Holds four 16-bit units per word. A unit is ASCII only when bits 7 to 15 are clear, which is
  // what FF80 masks.
  return ((words[0] | words[1]) & 0xFF80FF80FF80FF80ULL) == 0;
}

char16_t* PutUtf16(char16_t* out, char32_t cp) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    // U+1F600 becomes 0xF600, giving a high unit 0xD800 + 0x3D = 0xD83D and a low unit 0xDC00 +
    // 0x200 = 0xDE00.
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return out;
}

char* PutUtf8(char* out, char32_t cp) {
  // U+00E9 takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  // Each sequence, well-formed or not, yields at most as many units as it has bytes.
  out.resize(in.size());
  char16_t* const first = out.data();
  char16_t* put = first;
  const char* p = in.data();
  const char* const end = p + in.size();
  while (p < end) {
    while (end - p >= static_cast<std::ptrdiff_t>(kBlock) && AsciiBlock(p)) {
      for (std::size_t k = 0; k < kBlock; ++k) put[k] = static_cast<std::uint8_t>(p[k]);
      put += kBlock;
      p += kBlock;
    }
    if (p == end) break;
    const auto b0 = static_cast<std::uint8_t>(*p);
    if (b0 < 0x80) {
      *put++ = b0;
      ++p;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte fixes the sequence length and the smallest code point that length may encode,
    // so overlong forms can be rejected later.
    if ((b0 & 0xE0) == 0xC0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
      *put++ = kReplacement;
      ++p;
      continue;
    }
    int got = 1;
    // Stops at the end of input or at the first byte that is not a continuation, without reading
    // past either.
    while (got < len && got < end - p && (static_cast<std::uint8_t>(p[got]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<std::uint8_t>(p[got]) & 0x3F);
      ++got;
    }
    // Truncated, overlong, out-of-range or surrogate sequences become one replacement. Only the
    // bytes read are consumed, so E2 82 followed by 'A' yields U+FFFD and then 'A'.
    if (got < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      *put++ = kReplacement;
      p += got;
      continue;
    }
    put = PutUtf16(put, cp);
    p += len;
  }
  // Trims the over-allocation down to the units actually written.
  out.resize(static_cast<std::size_t>(put - first));
  // Text with many multi-byte characters would otherwise hold up to twice its size for good.
  constexpr std::size_t kSlack = 64;
  // A 900-byte input of three-byte characters yields 300 units against a capacity of at least 900.
  // The slack of 600 exceeds both 64 and 75, so the buffer is shrunk.
  if (out.capacity() - out.size() > kSlack && out.capacity() - out.size() > out.size() / 4) out.shrink_to_fit();
  return out;
}

namespace {

// The exact length in UTF-8 of in, lone surrogates counted as the three bytes of U+FFFD.
std::size_t Utf8Length(std::u16string_view in) {
  std::size_t length = 0;
  const char16_t* p = in.data();
  const char16_t* const end = p + in.size();
  while (p < end) {
    while (end - p >= static_cast<std::ptrdiff_t>(kBlock) && AsciiBlock(p)) {
      length += kBlock;
      p += kBlock;
    }
    if (p == end) break;
    const char16_t c = *p++;
    if (c < 0x80) {
      length += 1;
    } else if (c < 0x800) {
      length += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
      // Only a high surrogate followed by a low one forms a pair, taking four bytes for both units
      // together.
      length += 4;
      ++p;
    } else {
      // Covers the rest of the BMP and lone surrogates alike, since U+FFFD also encodes in three
      // bytes.
      length += 3;
    }
  }
  return length;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  // Sized exactly, because the loop below writes through put without further bounds checks.
  out.resize(Utf8Length(in));
  char* put = out.data();
  const char16_t* p = in.data();
  const char16_t* const end = p + in.size();
  while (p < end) {
    while (end - p >= static_cast<std::ptrdiff_t>(kBlock) && AsciiBlock(p)) {
      for (std::size_t k = 0; k < kBlock; ++k) put[k] = static_cast<char>(p[k]);
      put += kBlock;
      p += kBlock;
    }
    if (p == end) break;
    char32_t c = *p++;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (*p - 0xDC00);
        ++p;
      } else {
        c = kReplacement;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      // A low surrogate with no high one before it is replaced as well.
      c = kReplacement;
    }
    put = PutUtf8(put, c);
  }
  return out;
}

}  // namespace kapi
