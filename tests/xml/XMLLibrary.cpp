/*
 * Loads the XML shared library once per process with dlopen and resolves two entry points: one for
 * the ProgID and one for creating the component. It then calls OnLoad with a minimal services
 * object whose RegisterClassFactory appends to XMLLibrary::factories. To create an object by ID,
 * the factories are asked in registration order until one returns an object or fails. The free
 * helpers wrap single property calls on elements, lists and attributes; kapi::Check turns a
 * failing HRESULT into an exception, so tests can compare plain values.
 */
#include "XMLLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "kapi/Component.h"
#include "tlb/KAPI.h"

namespace xmltest {

namespace {

// The host's side of what a component may use during OnLoad: registering factories and
// creating objects through them. Everything else answers E_NOTIMPL.
class TestServices final : public kapi::Object<IKAPIServices> {
 public:
  // factories_ refers to XMLLibrary::factories, so that vector must outlive this object.
  explicit TestServices(std::vector<kapi::ComPtr<IKAPIClassFactory>>& factories) : factories_(factories) {}

  HRESULT RegisterClassFactory(IKAPIClassFactory* classFactory) override {
    if (!classFactory) return E_POINTER;
    factories_.emplace_back(classFactory);
    return S_OK;
  }
  // Asks each factory in turn. The first failure or the first object ends the search. If no
  // factory makes an object, the result is S_OK with *result left null.
  HRESULT CreateInstance(BSTR id, IUnknown** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    for (const auto& factory : factories_) {
      const HRESULT hr = factory->CreateInstance(id, result);
      if (FAILED(hr) || *result) return hr;
    }
    return S_OK;
  }

  HRESULT ExecuteCommand(BSTR) override { return E_NOTIMPL; }
  HRESULT RegisterEventType(BSTR, BSTR, std::uint32_t, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT QueueEvent(IKAPIEvent*) override { return E_NOTIMPL; }
  HRESULT EventCompleted(IKAPIEvent*) override { return E_NOTIMPL; }
  HRESULT WriteEventToDB(BSTR, DATE, KAPIHistoryEventDir, BSTR, BSTR, BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT AddPopupEntry(BSTR) override { return E_NOTIMPL; }
  HRESULT RegisterEncryptor(IKAPIEncryptor*) override { return E_NOTIMPL; }
  HRESULT GetVersion(KAPIVersionInfo*) override { return E_NOTIMPL; }
  HRESULT LogMessage(BSTR) override { return E_NOTIMPL; }
  HRESULT RegisterHotkey(BSTR, BSTR, BSTR, IKAPIHotKey*) override { return E_NOTIMPL; }
  HRESULT get_ClientID(BSTR*) override { return E_NOTIMPL; }
  // Of the remaining members, only the API version is answered, with KAPI_API_VERSION. Every other
  // member returns E_NOTIMPL.
  HRESULT get_APIVersion(std::int32_t* value) override {
    *value = KAPI_API_VERSION;
    return S_OK;
  }
  HRESULT get_MajorVersion(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT get_MinorVersion(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT get_BuildNumber(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT get_ReleaseState(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Stanzer(IStanzer**) override { return E_NOTIMPL; }
  HRESULT get_EventTypes(IKAPIEventTypes**) override { return E_NOTIMPL; }
  HRESULT get_Commands(IKAPICommands**) override { return E_NOTIMPL; }
  HRESULT get_Branding(IKAPIBranding**) override { return E_NOTIMPL; }
  HRESULT get_CurrentContext(IKAPICommandContext**) override { return E_NOTIMPL; }
  HRESULT put_CurrentContext(IKAPICommandContext*) override { return E_NOTIMPL; }
  HRESULT get_Menus(IKAPIMenus**) override { return E_NOTIMPL; }
  HRESULT get_ImageManager(IKAPIImageManager**) override { return E_NOTIMPL; }
  HRESULT get_SelectedItem(IJabberRosterItem**) override { return E_NOTIMPL; }

 private:
  std::vector<kapi::ComPtr<IKAPIClassFactory>>& factories_;
};

template <class T>
T Symbol(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw std::runtime_error(std::string("missing entry point ") + name);
  return reinterpret_cast<T>(symbol);
}

}  // namespace

XMLLibrary::XMLLibrary() {
  // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here and not in
  // the middle of a test. RTLD_LOCAL keeps the library's symbols out of the global namespace.
  void* handle = dlopen(KESTRUM_XML_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(std::string("cannot load the XML library: ") + dlerror());
  progID = Symbol<KapiComponentProgIDFn>(handle, KAPI_COMPONENT_PROGID_SYMBOL)();
  kapi::ComPtr<IUnknown> object;
  kapi::Check(Symbol<KapiCreateComponentFn>(handle, KAPI_CREATE_COMPONENT_SYMBOL)(object.Out()));
  component = object.As<IKAPIComponent>();
  if (!component) throw std::runtime_error("the component object has no IKAPIComponent");
  auto services = kapi::Make<TestServices>(factories);
  // The status is stored unchecked so that ComponentTest can assert it. OnLoad fills factories
  // through the services object.
  onLoadStatus = component->OnLoad(services.Get());
}

XMLLibrary& XMLLibrary::Get() {
  // As a function-local static it is built on the first call. If the constructor throws, the next
  // call tries again.
  static XMLLibrary library;
  return library;
}

HRESULT XMLLibrary::CreateInstance(std::u16string_view id, kapi::ComPtr<IUnknown>& object) const {
  // The ID is converted to a BSTR once and reused for every factory.
  kapi::BStr name(id);
  // Clearing the pointer first means an earlier object cannot be taken for this call's result.
  object = nullptr;
  for (const auto& factory : factories) {
    const HRESULT hr = factory->CreateInstance(name.Get(), object.Out());
    if (FAILED(hr) || object) return hr;
  }
  return S_OK;
}

// Unlike CreateInstance, this throws both on a failed status and on an ID that no factory creates.
kapi::ComPtr<IUnknown> XMLLibrary::Create(std::u16string_view id) const {
  kapi::ComPtr<IUnknown> object;
  kapi::Check(CreateInstance(id, object));
  if (!object) throw std::runtime_error("no factory creates this ID");
  return object;
}

kapi::ComPtr<IXMLElement> NewElement(std::u16string_view name) {
  auto e = XMLLibrary::Get().Create(u"Kestrum.XML.XMLElement").As<IXMLElement>();
  // An empty name keeps the new element's initial name, which ComponentTest expects to be empty.
  if (!name.empty()) {
    kapi::BStr n(name);
    kapi::Check(e->put_Name(n.Get()));
  }
  return e;
}

kapi::ComPtr<IXMLElementList> NewList() {
  return XMLLibrary::Get().Create(u"Kestrum.XML.XMLElementList").As<IXMLElementList>();
}

kapi::ComPtr<IXMLParser> NewParser() { return XMLLibrary::Get().Create(u"Kestrum.XML.XMLParser").As<IXMLParser>(); }

namespace {
template <class F>
std::u16string ReadString(F&& get) {
  kapi::BStr value;
  kapi::Check(get(value.Out()));
  return value.Str();
}
}  // namespace

std::u16string NameOf(IXMLElement* e) {
  return ReadString([&](BSTR* v) { return e->get_Name(v); });
}
std::u16string TextOf(IXMLElement* e) {
  return ReadString([&](BSTR* v) { return e->get_Text(v); });
}
std::u16string InnerOf(IXMLElement* e) {
  return ReadString([&](BSTR* v) { return e->get_InnerXML(v); });
}
std::u16string XMLOf(IXMLElement* e) {
  return ReadString([&](BSTR* v) { return e->get_XML(v); });
}
std::u16string FormattedOf(IXMLElement* e) {
  return ReadString([&](BSTR* v) { return e->get_FormattedXML(v); });
}

kapi::ComPtr<IXMLElementList> ChildrenOf(IXMLElement* e) {
  kapi::ComPtr<IXMLElementList> list;
  kapi::Check(e->get_Children(list.Out()));
  return list;
}

kapi::ComPtr<IXMLAttributeList> AttributesOf(IXMLElement* e) {
  kapi::ComPtr<IXMLAttributeList> list;
  kapi::Check(e->get_Attributes(list.Out()));
  return list;
}

std::int32_t CountOf(IXMLElementList* list) {
  std::int32_t n = -1;
  kapi::Check(list->get_Count(&n));
  return n;
}

std::int32_t CountOf(IXMLAttributeList* list) {
  std::int32_t n = -1;
  kapi::Check(list->get_Count(&n));
  return n;
}

kapi::ComPtr<IXMLElement> ItemOf(IXMLElementList* list, std::int32_t index) {
  kapi::ComPtr<IXMLElement> e;
  kapi::Check(list->get_Items(index, e.Out()));
  return e;
}

// The child list is only a temporary here; the returned element carries its own reference.
kapi::ComPtr<IXMLElement> ChildOf(IXMLElement* e, std::int32_t index) { return ItemOf(ChildrenOf(e).Get(), index); }

std::u16string AttributeValue(IXMLElement* e, std::u16string_view name) {
  auto attributes = AttributesOf(e);
  kapi::BStr n(name);
  return ReadString([&](BSTR* v) { return attributes->get_ValuesByName(n.Get(), v); });
}

std::vector<std::u16string> AttributeNames(IXMLElement* e) {
  auto attributes = AttributesOf(e);
  std::vector<std::u16string> names;
  // The count is read again on every pass.
  for (std::int32_t i = 0; i < CountOf(attributes.Get()); ++i) {
    kapi::ComPtr<IXMLAttribute> a;
    kapi::Check(attributes->get_Items(i, a.Out()));
    names.push_back(ReadString([&](BSTR* v) { return a->get_Name(v); }));
  }
  return names;
}

void SetText(IXMLElement* e, std::u16string_view text) {
  kapi::BStr t(text);
  kapi::Check(e->put_Text(t.Get()));
}

void SetInnerXML(IXMLElement* e, std::u16string_view markup) {
  kapi::BStr m(markup);
  kapi::Check(e->put_InnerXML(m.Get()));
}

void SetAttribute(IXMLElement* e, std::u16string_view name, std::u16string_view value) {
  kapi::BStr n(name), v(value);
  // The tests show that putting an empty value removes the attribute, and putting any other value
  // adds or changes it.
  kapi::Check(AttributesOf(e)->put_ValuesByName(n.Get(), v.Get()));
}

kapi::ComPtr<IXMLElement> AddChild(IXMLElement* parent, std::u16string_view name) {
  kapi::ComPtr<IXMLElement> child;
  // Add makes a new element at the end of the parent's children and returns it, and the name is
  // set afterwards.
  kapi::Check(ChildrenOf(parent)->Add(child.Out()));
  kapi::BStr n(name);
  kapi::Check(child->put_Name(n.Get()));
  return child;
}

// The status is always recorded, but the stored error text only when the call failed. The text is
// cleared in every case, so the next call starts clean.
Outcome Capture(HRESULT status) {
  Outcome outcome{status, {}};
  if (FAILED(status)) outcome.error = kapi::ErrorText();
  kapi::ClearErrorText();
  return outcome;
}

}  // namespace xmltest
