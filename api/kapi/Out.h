// Out-values of published operations. Every write goes through these helpers, which check the
// slot first: a caller passing nil gets E_POINTER (through Guard) instead of crashing the host.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "kapi/BStr.h"
#include "kapi/ComPtr.h"
#include "kapi/Error.h"

namespace kapi {

// The checked slot, cleared, for results filled in steps or by a callee.
template <class T>
T& OutSlot(T* out) {
  if (!out) throw Error("Null result pointer", E_POINTER);
  *out = T{};
  return *out;
}

// A plain value: integers, enumerations, VARIANT_BOOL, DATE, records.
template <class V, class T>
requires(!std::is_pointer_v<T>) void Return(V&& value, T* out) { OutSlot(out) = std::forward<V>(value); }

// A string, as a new BSTR the caller owns.
inline void Return(std::u16string_view text, BSTR* out) {
  // The slot first: the right side of an assignment runs before its left, and a string made
  // for a nil slot would be lost.
  auto& slot = OutSlot(out);
  slot = AllocBStr(text);
}
// A borrowed BSTR would be handed out without a copy of its own; pass View(s) instead.
template <class S>
requires std::is_same_v<S, BSTR>
void Return(S, BSTR*) = delete;

// An interface reference: a new counted reference (nil stays nil).
template <class I, class T>
void Return(const ComPtr<T>& object, I** out) {
  OutSlot(out) = object.Get();
  if (*out) (*out)->AddRef();
}

}  // namespace kapi
