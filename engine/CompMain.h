// The engine library as a component: it keeps the host's services for its own object
// creation and registers its class factory there.
#pragma once

#include "Kestrum_TLB.h"

namespace stanzer {

class TStanzerClassFactory : public kapi::Object<IKAPIClassFactory> {
 public:
  // Exact, case-sensitive IDs; any other ID gives nil with success.
  HRESULT CreateInstance(BSTR id, IUnknown** result) override;
};

class TStanzerComponent : public kapi::Object<IKAPIComponent> {
 public:
  HRESULT OnLoad(IKAPIServices* kapi) override;
  HRESULT get_RequiredAPIVersion(std::int32_t* value) override;
  HRESULT OnInit() override;
  HRESULT OnUnload() override;
};

}  // namespace stanzer
