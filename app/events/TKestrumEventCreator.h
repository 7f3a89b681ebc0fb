// The program's class factory for the events a component may create and start: messages,
// chats, file offers and SMS. Any other ID gives nothing, and success.
#pragma once

#include "events/TKestrumEvent.h"
#include "tlb/Component.h"

namespace kestrum {

class TKestrumEventCreator final : public kapi::Object<IKAPIClassFactory> {
 public:
  explicit TKestrumEventCreator(TKestrumEvent::Environment env) : env_(std::move(env)) {}
  HRESULT CreateInstance(BSTR id, IUnknown** result) override;

 private:
  TKestrumEvent::Environment env_;
};

}  // namespace kestrum
