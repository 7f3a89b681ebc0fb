// Loads libKestrumXML.so the way the program does: through its component entry point,
// OnLoad with a services object, and objects created by ID through the registered factory.
#pragma once

#include <string>
#include <vector>

#include "kapi/Kapi.h"
#include "kapi/Utf.h"
#include "tlb/Component.h"
#include "tlb/XML.h"

namespace xmltest {

// For test messages: a UTF-16 text as UTF-8.
inline std::string U8(std::u16string_view s) { return kapi::Utf16ToUtf8(s); }

class XMLLibrary {
 public:
  // Loaded once per process; the library stays loaded, as in the program.
  static XMLLibrary& Get();

  // Status and object of the services object's CreateInstance (asks each factory in turn).
  HRESULT CreateInstance(std::u16string_view id, kapi::ComPtr<IUnknown>& object) const;
  kapi::ComPtr<IUnknown> Create(std::u16string_view id) const;

  std::u16string progID;
  kapi::ComPtr<IKAPIComponent> component;
  std::vector<kapi::ComPtr<IKAPIClassFactory>> factories;  // as registered by OnLoad
  HRESULT onLoadStatus = E_FAIL;

 private:
  XMLLibrary();
};

kapi::ComPtr<IXMLElement> NewElement(std::u16string_view name = {});
kapi::ComPtr<IXMLElementList> NewList();
kapi::ComPtr<IXMLParser> NewParser();

// Small readers that check every status, so a test reads like the property it checks.
std::u16string NameOf(IXMLElement* e);
std::u16string TextOf(IXMLElement* e);
std::u16string InnerOf(IXMLElement* e);
std::u16string XMLOf(IXMLElement* e);
std::u16string FormattedOf(IXMLElement* e);
kapi::ComPtr<IXMLElementList> ChildrenOf(IXMLElement* e);
kapi::ComPtr<IXMLAttributeList> AttributesOf(IXMLElement* e);
std::int32_t CountOf(IXMLElementList* list);
std::int32_t CountOf(IXMLAttributeList* list);
kapi::ComPtr<IXMLElement> ItemOf(IXMLElementList* list, std::int32_t index);
kapi::ComPtr<IXMLElement> ChildOf(IXMLElement* e, std::int32_t index);
std::u16string AttributeValue(IXMLElement* e, std::u16string_view name);  // ValuesByName get
std::vector<std::u16string> AttributeNames(IXMLElement* e);
void SetText(IXMLElement* e, std::u16string_view text);
void SetInnerXML(IXMLElement* e, std::u16string_view markup);
void SetAttribute(IXMLElement* e, std::u16string_view name, std::u16string_view value);
kapi::ComPtr<IXMLElement> AddChild(IXMLElement* parent, std::u16string_view name);

// Status of a call plus the error text the library stored for it.
struct Outcome {
  HRESULT status;
  std::u16string error;
};
Outcome Capture(HRESULT status);

}  // namespace xmltest
