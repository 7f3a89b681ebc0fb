// Short forms for calling interfaces from engine code: every status is checked, strings come
// back as std::u16string and references as ComPtr.
#pragma once

#include <string>
#include <string_view>

#include "Kestrum_TLB.h"

namespace stanzer {

using kapi::BStr;
using kapi::Check;
using kapi::ComPtr;

// A string property or result: Read(element, &IXMLElement::get_Name).
template <class T, class C>
std::u16string Read(T* object, HRESULT (C::*getter)(BSTR*)) {
  BStr value;
  Check((object->*getter)(value.Out()));
  return value.Str();
}

// A reference property or result.
template <class T, class C, class R>
ComPtr<R> ReadRef(T* object, HRESULT (C::*getter)(R**)) {
  ComPtr<R> value;
  Check((object->*getter)(value.Out()));
  return value;
}

// Any plain value (integers, enumerations, booleans).
template <class T, class C, class V>
V ReadValue(T* object, HRESULT (C::*getter)(V*)) {
  V value{};
  Check((object->*getter)(&value));
  return value;
}

// A string property setter: Write(element, &IXMLElement::put_Name, u"x").
template <class T, class C>
void Write(T* object, HRESULT (C::*setter)(BSTR), std::u16string_view value) {
  BStr text(value);
  Check((object->*setter)(text.Get()));
}

// Attribute read through ValuesByName get (an absent attribute is added empty, as the model does).
std::u16string Attribute(IXMLElement* element, std::u16string_view name);
// ValuesByName put: an empty value removes the attribute.
void SetAttribute(IXMLElement* element, std::u16string_view name, std::u16string_view value);
std::u16string ChildText(IXMLElement* element, std::u16string_view name);
ComPtr<IXMLElementList> Children(IXMLElement* element);
// The first child of that name in any namespace, or nil.
ComPtr<IXMLElement> FirstChild(IXMLElement* element, std::u16string_view name);
ComPtr<IXMLElement> AddChild(IXMLElement* element, std::u16string_view name, std::u16string_view text = {});
std::int32_t Count(IXMLElementList* list);
ComPtr<IXMLElement> Item(IXMLElementList* list, std::int32_t index);

std::u16string JIDText(IJID* jid);
// A new engine JID parsed from text.
ComPtr<IJID> NewJID(std::u16string_view text);

}  // namespace stanzer
