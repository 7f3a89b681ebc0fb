// Reading and writing interface properties in one call each: every status is checked (a
// failure raises with the callee's error text), strings come back as std::u16string or UTF-8,
// references as ComPtr. Read(element, &IXMLElement::get_Name).
#pragma once

#include <string>
#include <string_view>

#include "kapi/BStr.h"
#include "kapi/ComPtr.h"
#include "kapi/Error.h"

namespace kapi {

// A string property or result.
template <class T, class C>
std::u16string Read(T* object, HRESULT (C::*getter)(BSTR*)) {
  BStr value;
  Check((object->*getter)(value.Out()));
  return value.Str();
}

// A string property or result, as UTF-8.
template <class T, class C>
std::string ReadUtf8(T* object, HRESULT (C::*getter)(BSTR*)) {
  BStr value;
  Check((object->*getter)(value.Out()));
  return value.Utf8();
}

// A reference property or result (nil when the object has none).
template <class T, class C, class R>
ComPtr<R> ReadRef(T* object, HRESULT (C::*getter)(R**)) {
  ComPtr<R> value;
  Check((object->*getter)(value.Out()));
  return value;
}

// Any plain value (integers, enumerations, booleans, dates).
template <class T, class C, class V>
V ReadValue(T* object, HRESULT (C::*getter)(V*)) {
  V value{};
  Check((object->*getter)(&value));
  return value;
}

// A string property setter: Write(element, &IXMLElement::put_Name, u"x").
template <class T, class C>
void Write(T* object, HRESULT (C::*setter)(BSTR), std::u16string_view value) {
  const BStr text(value);
  Check((object->*setter)(text.Get()));
}

// A string property setter taking UTF-8.
template <class T, class C>
void WriteUtf8(T* object, HRESULT (C::*setter)(BSTR), std::string_view value) {
  const BStr text = BStr::FromUtf8(value);
  Check((object->*setter)(text.Get()));
}

// A plain value or reference setter.
template <class T, class C, class V>
void WriteValue(T* object, HRESULT (C::*setter)(V), V value) {
  Check((object->*setter)(value));
}

}  // namespace kapi
