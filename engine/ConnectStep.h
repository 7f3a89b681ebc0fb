// Base of the engine's own connect steps: ID, ContinueOnFail and the callback slot.
#pragma once

#include <string>

#include "Interop.h"

namespace stanzer {

// Extra lists further interfaces the step implements (the authentication step is also the
// callback of the authentication methods).
template <class... Extra>
class ConnectStepImpl : public kapi::Object<IJCConnectStep, Extra...> {
 public:
  ConnectStepImpl(std::u16string id, bool continueOnFail) : id_(std::move(id)), continueOnFail_(continueOnFail) {}

  HRESULT get_ID(BSTR* value) override {
    return kapi::Guard([&] { kapi::Return(id_, value); });
  }
  HRESULT get_ContinueOnFail(VARIANT_BOOL* value) override {
    return kapi::Guard([&] { kapi::Return(ToVariantBool(continueOnFail_), value); });
  }
  HRESULT get_Callback(IJCConnectStepCallback** value) override {
    return kapi::Guard([&] { kapi::Return(callback_, value); });
  }
  HRESULT put_Callback(IJCConnectStepCallback* value) override {
    return kapi::Guard([&] { callback_ = value; });
  }

 protected:
  // Reports once; the reference to the callback (the connection) is dropped with it, since
  // the connection holds this step and sets the callback again before every run.
  void Complete(JCStatus status) {
    if (auto callback = std::exchange(callback_, nullptr))
      Check(callback->OnComplete(static_cast<IJCConnectStep*>(this), status));
  }

 private:
  std::u16string id_;
  bool continueOnFail_;
  kapi::ComPtr<IJCConnectStepCallback> callback_;
};

using ConnectStepBase = ConnectStepImpl<>;

}  // namespace stanzer
