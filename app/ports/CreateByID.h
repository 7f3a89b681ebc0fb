// Objects made by ID through the services object the caller was given, for parts that hold
// their own services pointer rather than the program-wide one of plugins/InstanceCreators.h.
#pragma once

#include <string>

#include "Kestrum_TLB.h"
#include "kapi/Kapi.h"

namespace kestrum {

// The object for id with interface I; raises when no factory makes it or it lacks I.
template <class I>
kapi::ComPtr<I> CreateByID(IKAPIServices* services, const char16_t* id) {
  kapi::ComPtr<IUnknown> object;
  kapi::BStr name(id);
  kapi::Check(services->CreateInstance(name.Get(), object.Out()));
  auto result = object.As<I>();
  if (!result) throw kapi::Error(u"Could not create " + std::u16string(id));
  return result;
}

}  // namespace kestrum
