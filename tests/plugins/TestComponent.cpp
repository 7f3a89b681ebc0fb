// A small component library for the host's tests, built in several variants:
//   TEST_PROGID            the ProgID it declares
//   TEST_REQUIRED_VERSION  its RequiredAPIVersion
//   TEST_FAIL_CREATE       its component object cannot be created
//   TEST_NOT_A_COMPONENT   the object it creates does not offer IKAPIComponent
//   TEST_FAIL_ONLOAD       its OnLoad fails
// On OnLoad it registers a factory for "<ProgID>.Object"; OnLoad and OnInit report themselves
// through the services object's LogMessage, so tests see the order of the calls.
#include "kapi/Component.h"
#include "tlb/KAPI.h"

namespace {

kapi::ComPtr<IKAPIServices> g_services;

void Log(const char16_t* what) {
  if (!g_services) return;
  const kapi::BStr text(std::u16string(what) + u" " + TEST_PROGID);
  kapi::Check(g_services->LogMessage(text.Get()));
}

class TestObject final : public kapi::Object<IDispatch> {};

class TestFactory final : public kapi::Object<IKAPIClassFactory> {
 public:
  HRESULT CreateInstance(BSTR id, IUnknown** result) override {
    return kapi::Guard([&] {
      *result = nullptr;
      if (kapi::View(id) != std::u16string(TEST_PROGID) + u".Object") return;
      kapi::Return(kapi::Make<TestObject>(), result);
    });
  }
};

class TestComponent final : public kapi::Object<IKAPIComponent> {
 public:
  TestComponent() {
#ifdef TEST_FAIL_CREATE
    throw kapi::Error("this component cannot be created");
#endif
  }
  HRESULT OnLoad(IKAPIServices* services) override {
    return kapi::Guard([&] {
      g_services = services;
      Log(u"OnLoad");
#ifdef TEST_FAIL_ONLOAD
      throw kapi::Error("OnLoad of " + kapi::Utf16ToUtf8(TEST_PROGID) + " failed");
#endif
      kapi::Check(services->RegisterClassFactory(kapi::Make<TestFactory>().Get()));
    });
  }
  HRESULT get_RequiredAPIVersion(std::int32_t* value) override {
    *value = TEST_REQUIRED_VERSION;
    return S_OK;
  }
  HRESULT OnInit() override {
    return kapi::Guard([&] { Log(u"OnInit"); });
  }
  HRESULT OnUnload() override { return S_OK; }
};

#ifdef TEST_NOT_A_COMPONENT
using Created = TestObject;
#else
using Created = TestComponent;
#endif

}  // namespace

KAPI_DECLARE_COMPONENT(TEST_PROGID, Created)
