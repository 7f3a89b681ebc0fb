// A minimal VARIANT for the few variant parameters of the interfaces.
#pragma once

#include <string_view>

#include "kapi/Types.h"

struct IUnknown;
struct IDispatch;

using VARTYPE = std::uint16_t;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_I8 = 20,
};

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    std::int16_t iVal;
    std::int32_t lVal;
    std::int64_t llVal;
    std::uint8_t bVal;
    double dblVal;
    DATE date;
    BSTR bstrVal;
    VARIANT_BOOL boolVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
  };
  VARIANT() : llVal(0) {}
};

extern "C" {
void VariantInit(VARIANT* v);
// Frees a BSTR and releases an interface held by the variant, leaving it empty.
HRESULT VariantClear(VARIANT* v);
// Deep copy: BSTRs are duplicated, interfaces get a new reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
}

namespace kapi {

// Owning wrapper that clears on destruction.
class Variant : public VARIANT {
 public:
  Variant() = default;
  explicit Variant(std::int32_t v) { vt = VT_I4, lVal = v; }
  explicit Variant(bool v) { vt = VT_BOOL, boolVal = ToVariantBool(v); }
  explicit Variant(double v) { vt = VT_R8, dblVal = v; }
  explicit Variant(std::u16string_view s);
  // Starts empty, then deep-copies (a member-wise copy would share the BSTR or interface).
  Variant(const Variant& o) : VARIANT() { VariantCopy(this, &o); }  // NOLINT(bugprone-copy-constructor-init)
  Variant& operator=(const Variant& o) {
    if (this != &o) VariantCopy(this, &o);
    return *this;
  }
  ~Variant() { VariantClear(this); }
};

}  // namespace kapi
