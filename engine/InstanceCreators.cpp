#include "InstanceCreators.h"

#include <string>
#include <utility>

namespace stanzer {

namespace {

// Held for the life of the process and deliberately never released: releasing it while the
// process ends would run the host's destructor after the host's own statics are gone.
IKAPIServices* g_services = nullptr;

template <class I>
kapi::ComPtr<I> NewAs(std::u16string_view id) {
  auto object = CreateObject(id).As<I>();
  if (!object) throw kapi::Error(u"Could not create object: " + std::u16string(id));
  return object;
}

}  // namespace

void SetServices(IKAPIServices* services) {
  if (services) services->AddRef();
  if (auto* old = std::exchange(g_services, services)) old->Release();
}

IKAPIServices* Services() { return g_services; }

kapi::ComPtr<IUnknown> CreateObject(std::u16string_view id) {
  auto* services = Services();
  if (!services) throw kapi::Error(u"Could not create object: " + std::u16string(id) + u" (component not loaded)");
  kapi::ComPtr<IUnknown> object;
  kapi::BStr name(id);
  kapi::Check(services->CreateInstance(name.Get(), object.Out()));
  if (!object) throw kapi::Error(u"Could not create object: " + std::u16string(id));
  return object;
}

kapi::ComPtr<IXMLElement> NewXMLElement() { return NewAs<IXMLElement>(u"Kestrum.XML.XMLElement"); }
kapi::ComPtr<IXMLElementList> NewXMLElementList() { return NewAs<IXMLElementList>(u"Kestrum.XML.XMLElementList"); }
kapi::ComPtr<IXMLParser> NewXMLParser() { return NewAs<IXMLParser>(u"Kestrum.XML.XMLParser"); }

}  // namespace stanzer
