/*
 * Sets up the component's entry points. OnLoad registers a class factory with the host services.
 * The factory builds one of three XML object types chosen by a UTF-16 ID and hands the caller a
 * reference to it. The other hooks succeed without doing anything, and the component reports 0 as
 * its required API version.
 */
#include "CompMain.h"

#include "XML.h"
#include "XMLParser.h"
#include "kapi/Component.h"
#include "tlb/KAPI.h"

namespace kxml {

namespace {

// The AddRef gives the caller its own reference to the new object.
template <class T>
void Hand(IUnknown** result) {
  auto object = kapi::Make<T>();
  *result = object->Unknown();
  (*result)->AddRef();
}

}  // namespace

HRESULT TXMLClassFactory::CreateInstance(BSTR id, IUnknown** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return kapi::Guard([&] {
    const std::u16string_view name = kapi::View(id);
    // An ID that matches none of the three leaves *result null.
    if (name == u"Kestrum.XML.XMLElement")
      Hand<TXMLElement>(result);
    else if (name == u"Kestrum.XML.XMLElementList")
      Hand<TXMLElementList>(result);
    else if (name == u"Kestrum.XML.XMLParser")
      Hand<TXMLParser2>(result);
  });
}

HRESULT TCompMain::OnLoad(IKAPIServices* kapi) {
  return kapi::Guard([&] {
    if (!kapi) throw kapi::Error("OnLoad needs the services object", E_POINTER);
    auto factory = kapi::Make<TXMLClassFactory>();
    kapi::Check(kapi->RegisterClassFactory(factory.Get()));
  });
}

HRESULT TCompMain::get_RequiredAPIVersion(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(std::int32_t{0}, value); });
}

HRESULT TCompMain::OnInit() {
  return kapi::Guard([] {});
}

HRESULT TCompMain::OnUnload() {
  return kapi::Guard([] {});
}

}  // namespace kxml

KAPI_DECLARE_COMPONENT(u"KestrumXML.KAPIComponent", kxml::TCompMain)
