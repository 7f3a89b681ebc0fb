// Basic types of the object runtime: status codes, GUIDs, booleans, dates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using BSTR = OLECHAR*;
using VARIANT_BOOL = std::int16_t;
using DATE = double;  // days since 30 December 1899; fraction = time of day

// The true value has every bit set, as a 16-bit -1.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Wraps an unsigned literal into the signed type, so codes with the high bit set, such as
// 0x80004005, become negative.
constexpr HRESULT MakeHResult(std::uint32_t v) { return static_cast<HRESULT>(v); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000Bu);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111u);

// Success is a sign test. S_FALSE (1) succeeds as well as S_OK, and every code built from 0x8… is
// negative and fails.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr VARIANT_BOOL ToVariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }
// Any nonzero value reads as true, not only VARIANT_TRUE.
constexpr bool FromVariantBool(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  // Compares field by field rather than bytewise, so padding bytes in the struct play no part.
  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;

namespace kapi {

namespace detail {
constexpr std::uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  // Reaching a throw during constant evaluation stops compilation, so a bad digit in a constexpr
  // GUID is a build error.
  throw "invalid hex digit in GUID";  // compile-time error when used in constant evaluation
}
constexpr std::uint32_t HexValue(const char* s, int digits) {
  std::uint32_t v = 0;
  // Folds one hex digit per step: "1F" gives (0 << 4 | 1) << 4 | 15 = 0x1F.
  for (int i = 0; i < digits; ++i) v = (v << 4) | HexDigit(s[i]);
  return v;
}
}  // namespace detail

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (braces optional) at compile time.
constexpr GUID MakeGUID(const char* s) {
  // Skips an opening brace. Any closing brace lies past the 36 characters that are read and is
  // never looked at.
  if (s[0] == '{') ++s;
  // Positions 8, 13, 18 and 23 are where the dashes of the 8-4-4-4-12 form fall.
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "malformed GUID";
  GUID g{};
  g.Data1 = detail::HexValue(s, 8);
  g.Data2 = static_cast<std::uint16_t>(detail::HexValue(s + 9, 4));
  g.Data3 = static_cast<std::uint16_t>(detail::HexValue(s + 14, 4));
  // The fourth group supplies the first two Data4 bytes. The other six come from the last group,
  // which starts at 24, past the dash at 23.
  g.Data4[0] = static_cast<std::uint8_t>(detail::HexValue(s + 19, 2));
  g.Data4[1] = static_cast<std::uint8_t>(detail::HexValue(s + 21, 2));
  for (std::ptrdiff_t i = 0; i < 6; ++i)
    g.Data4[2 + i] = static_cast<std::uint8_t>(detail::HexValue(s + 24 + 2 * i, 2));
  return g;
}

// "{XXXXXXXX-XXXX-...}" in upper case, as the registry writes it.
std::string GuidToString(const GUID& g);

}  // namespace kapi

// The "uuid" of an interface type, declared beside each interface.
template <class I>
constexpr const IID& IIDOf() {
  // Works only for a type that declares a static IID_ member, as IUnknown and IDispatch do.
  return I::IID_;
}
