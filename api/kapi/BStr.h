// BSTR: length-prefixed UTF-16 strings from the one shared allocator in libkapi.so, so any
// module may free what another allocated. A null BSTR is the empty string.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "kapi/Types.h"

extern "C" {
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
}

namespace kapi {

// Borrowed view of a BSTR (null reads as empty).
inline std::u16string_view View(BSTR s) { return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view(); }

// A newly allocated BSTR the caller owns (for out-parameters).
inline BSTR AllocBStr(std::u16string_view s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }
BSTR AllocBStrUtf8(std::string_view utf8);
std::string ToUtf8(BSTR s);

// Owning BSTR holder: frees on destruction; &-style access through Out() for out-parameters.
class BStr {
 public:
  BStr() = default;
  BStr(std::u16string_view s) : s_(AllocBStr(s)) {}
  BStr(const char16_t* s) : s_(s ? SysAllocString(s) : nullptr) {}
  static BStr FromUtf8(std::string_view utf8) { return Attach(AllocBStrUtf8(utf8)); }
  static BStr Attach(BSTR s) {
    BStr b;
    b.s_ = s;
    return b;
  }
  BStr(const BStr& o) : s_(o.s_ ? AllocBStr(o.View()) : nullptr) {}
  BStr(BStr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  BStr& operator=(BStr o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~BStr() { SysFreeString(s_); }

  BSTR Get() const { return s_; }                       // borrowed, for in-parameters
  BSTR Detach() { return std::exchange(s_, nullptr); }  // hand ownership to an out-parameter
  BSTR* Out() {                                         // for out-parameters; frees any old value
    SysFreeString(std::exchange(s_, nullptr));
    return &s_;
  }
  std::u16string_view View() const { return kapi::View(s_); }
  std::u16string Str() const { return std::u16string(View()); }
  std::string Utf8() const { return ToUtf8(s_); }
  bool Empty() const { return View().empty(); }
  UINT Length() const { return SysStringLen(s_); }

  friend bool operator==(const BStr& a, const BStr& b) { return a.View() == b.View(); }
  friend bool operator==(const BStr& a, std::u16string_view b) { return a.View() == b; }

 private:
  BSTR s_ = nullptr;
};

// A BSTR for an in-parameter. A short text (an element or attribute name, looked up many times
// per stanza) is laid out on the stack as the allocator lays it out, length first and a closing
// zero, so passing it allocates nothing; a longer one is allocated. Callees only borrow an
// in-parameter, so this one must not outlive the call it is passed to.
class InBStr {
 public:
  explicit InBStr(std::u16string_view s) {
    if (s.size() > kInline) {
      heap_ = BStr(s);
      s_ = heap_.Get();
      return;
    }
    const auto bytes = static_cast<std::uint32_t>(s.size() * sizeof(OLECHAR));
    std::memcpy(buffer_, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(buffer_ + sizeof bytes);
    if (!s.empty()) std::memcpy(chars, s.data(), bytes);
    chars[s.size()] = 0;
    s_ = chars;
  }
  InBStr(const InBStr&) = delete;
  InBStr& operator=(const InBStr&) = delete;

  BSTR Get() const { return s_; }

 private:
  static constexpr std::size_t kInline = 31;
  alignas(std::uint32_t) unsigned char buffer_[sizeof(std::uint32_t) + (kInline + 1) * sizeof(OLECHAR)];
  BStr heap_;
  BSTR s_ = nullptr;
};

// A BSTR for in-parameters laid out in a buffer that is kept and reused, for text too long for
// InBStr that is passed again and again (batches of received stanzas): no allocation once the
// buffer has grown. The BSTR is valid until the next Set and must not outlive the call.
class InBStrBuffer {
 public:
  BSTR Set(std::u16string_view s) {
    // The byte count takes the two units before the text, as the allocator lays it out.
    buffer_.resize(2 + s.size() + 1);
    const auto bytes = static_cast<std::uint32_t>(s.size() * sizeof(OLECHAR));
    std::memcpy(buffer_.data(), &bytes, sizeof bytes);
    if (!s.empty()) std::memcpy(buffer_.data() + 2, s.data(), s.size() * sizeof(OLECHAR));
    buffer_[2 + s.size()] = 0;
    return buffer_.data() + 2;
  }

 private:
  std::u16string buffer_;
};

}  // namespace kapi
