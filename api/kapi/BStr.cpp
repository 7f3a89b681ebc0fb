/*
 * Implements the shared string allocator and the UTF-8 helpers. Each block holds a 32-bit byte
 * count, then the UTF-16 units, then a closing zero unit. The BSTR handed out points just past the
 * count, so SysStringLen and SysFreeString step back four bytes to reach the block start.
 * SysAllocString measures a zero-terminated text and hands it to SysAllocStringLen.
 */
#include "kapi/BStr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kapi/Utf.h"

// Layout as on the original platform: a 32-bit byte count, then the characters, then a
// terminating zero, with the BSTR pointing at the first character.
extern "C" BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
  // For length 3 this is 4 + 6 + 2 = 12 bytes, the last unit being the terminator.
  auto* block = static_cast<std::uint8_t*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
  if (!block) throw std::bad_alloc();
  const auto count = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &count, sizeof count);
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
  if (text && length)
    std::memcpy(chars, text, bytes);
  else if (length)
    std::memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

extern "C" BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

extern "C" void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<std::uint8_t*>(text) - sizeof(std::uint32_t));
}

extern "C" UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  std::uint32_t count;
  std::memcpy(&count, reinterpret_cast<std::uint8_t*>(text) - sizeof(std::uint32_t), sizeof count);
  // The stored count is in bytes, so 6 reads back as 3 units.
  return count / sizeof(OLECHAR);
}

namespace kapi {

BSTR AllocBStrUtf8(std::string_view utf8) { return AllocBStr(Utf8ToUtf16(utf8)); }

std::string ToUtf8(BSTR s) { return Utf16ToUtf8(View(s)); }

}  // namespace kapi
