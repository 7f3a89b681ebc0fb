// The library's component: registers the factory that creates the XML objects by ID.
#pragma once

#include "kapi/Kapi.h"
#include "tlb/Component.h"

namespace kxml {

class TXMLClassFactory final : public kapi::Object<IKAPIClassFactory> {
 public:
  // "Kestrum.XML.XMLElement", "Kestrum.XML.XMLElementList", "Kestrum.XML.XMLParser";
  // nil with success for any other ID.
  HRESULT CreateInstance(BSTR id, IUnknown** result) override;
};

class TCompMain final : public kapi::Object<IKAPIComponent> {
 public:
  HRESULT OnLoad(IKAPIServices* kapi) override;
  HRESULT get_RequiredAPIVersion(std::int32_t* value) override;
  HRESULT OnInit() override;
  HRESULT OnUnload() override;
};

}  // namespace kxml
