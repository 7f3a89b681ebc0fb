/*
 * Frees and duplicates what a VARIANT owns. VariantClear frees a BSTR or releases an interface,
 * then resets the variant to empty. VariantCopy clears the destination first, then gives it its
 * own copy of the source's string or reference.
 */
#include "kapi/Variant.h"

#include "kapi/BStr.h"
#include "kapi/Unknown.h"

extern "C" void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->llVal = 0;
}

extern "C" HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    case VT_DISPATCH:
      if (v->pdispVal) v->pdispVal->Release();
      break;
    default:
      break;
  }
  VariantInit(v);
  return S_OK;
}

extern "C" HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (!dest || !source) return E_POINTER;
  // Without this check, clearing dest would free the string or drop the reference that is about to
  // be copied.
  if (dest == source) return S_OK;
  VariantClear(dest);
  dest->vt = source->vt;
  dest->llVal = source->llVal;
  switch (source->vt) {
    case VT_BSTR:
      dest->bstrVal = source->bstrVal ? SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal)) : nullptr;
      break;
    case VT_UNKNOWN:
      if (dest->punkVal) dest->punkVal->AddRef();
      break;
    case VT_DISPATCH:
      if (dest->pdispVal) dest->pdispVal->AddRef();
      break;
    default:
      break;
  }
  return S_OK;
}

namespace kapi {
Variant::Variant(std::u16string_view s) {
  vt = VT_BSTR;
  bstrVal = AllocBStr(s);
}
}  // namespace kapi
