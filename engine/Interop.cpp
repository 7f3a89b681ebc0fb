/*
 * Implements the XML and JID short forms over the element interfaces. Each call wraps string views
 * as BSTRs, passes every returned status to Check, and hands results back as std::u16string or
 * ComPtr.
 */
#include "Interop.h"

#include "JID.h"

namespace stanzer {

// This fetches the attribute list again on every call.
std::u16string Attribute(IXMLElement* element, std::u16string_view name) { return AttributeReader(element)(name); }

std::u16string AttributeReader::operator()(std::u16string_view name) const {
  const kapi::InBStr key(name);
  BStr value;
  Check(list_->get_ValuesByName(key.Get(), value.Out()));
  return value.Str();
}

void SetAttribute(IXMLElement* element, std::u16string_view name, std::u16string_view value) {
  auto attributes = ReadRef(element, &IXMLElement::get_Attributes);
  const kapi::InBStr key(name), text(value);
  Check(attributes->put_ValuesByName(key.Get(), text.Get()));
}

std::u16string ChildText(IXMLElement* element, std::u16string_view name) {
  const kapi::InBStr key(name);
  BStr value;
  Check(element->GetChildText(key.Get(), value.Out()));
  return value.Str();
}

ComPtr<IXMLElementList> Children(IXMLElement* element) { return ReadRef(element, &IXMLElement::get_Children); }

ComPtr<IXMLElement> FirstChild(IXMLElement* element, std::u16string_view name) {
  auto children = Children(element);
  const kapi::InBStr key(name);
  ComPtr<IXMLElement> child;
  Check(children->get_ItemsByName(key.Get(), child.Out()));
  return child;
}

// AddEx creates the named child with its text in one call and returns it. With the default empty
// text, the child is left without content.
ComPtr<IXMLElement> AddChild(IXMLElement* element, std::u16string_view name, std::u16string_view text) {
  auto children = Children(element);
  const kapi::InBStr key(name), value(text);
  ComPtr<IXMLElement> child;
  Check(children->AddEx(key.Get(), value.Get(), child.Out()));
  return child;
}

std::int32_t Count(IXMLElementList* list) { return ReadValue(list, &IXMLElementList::get_Count); }

ComPtr<IXMLElement> Item(IXMLElementList* list, std::int32_t index) {
  ComPtr<IXMLElement> item;
  Check(list->get_Items(index, item.Out()));
  return item;
}

// A null JID gives empty text rather than a failure.
std::u16string JIDText(IJID* jid) { return jid ? Read(jid, &IJID::ToString) : std::u16string(); }

ComPtr<IJID> NewJID(std::u16string_view text) {
  // The object is made as the engine's own TJID, so code such as BareKey can reach its parts
  // directly instead of going through the interface.
  auto jid = kapi::Make<TJID>();
  jid->ParseText(text);
  return jid;
}

ComPtr<IJID> NewJIDOnDemand(std::u16string text) { return kapi::Make<TJID>(TJID::OnDemand{}, std::move(text)); }

}  // namespace stanzer
