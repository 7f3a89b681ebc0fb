// Short forms for calling interfaces from engine code: every status is checked, strings come
// back as std::u16string and references as ComPtr.
#pragma once

#include <string>
#include <string_view>

#include "Kestrum_TLB.h"
#include "kapi/Properties.h"

namespace stanzer {

using kapi::BStr;
using kapi::Check;
using kapi::ComPtr;

// Property reading and writing are the runtime's; these are the engine's XML and JID short forms.
using kapi::Read;
using kapi::ReadRef;
using kapi::ReadValue;
using kapi::Write;

// Attribute read through ValuesByName get (an absent attribute is added empty, as the model does).
std::u16string Attribute(IXMLElement* element, std::u16string_view name);
// The same for several attributes of one element, its attribute list fetched once.
class AttributeReader {
 public:
  explicit AttributeReader(IXMLElement* element) : list_(kapi::ReadRef(element, &IXMLElement::get_Attributes)) {}
  std::u16string operator()(std::u16string_view name) const;

 private:
  ComPtr<IXMLAttributeList> list_;
};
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
// The same, parsed only when first looked at.
ComPtr<IJID> NewJIDOnDemand(std::u16string text);

}  // namespace stanzer
