/*
 * Reads one attribute value of an XML element through its attribute list. An element with no
 * attribute list gives an empty string; a failing lookup throws through kapi::Check.
 */
#include "events/XmlAttribute.h"

#include "kapi/Properties.h"

namespace kestrum {

QString XmlAttribute(IXMLElement* element, const char16_t* name) {
  auto attributes = kapi::ReadRef(element, &IXMLElement::get_Attributes);
  if (!attributes) return {};
  kapi::BStr value;
  kapi::Check(attributes->get_ValuesByName(kapi::BStr(name).Get(), value.Out()));
  return QString::fromStdU16String(std::u16string(value.View()));
}

}  // namespace kestrum
