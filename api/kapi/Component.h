// The one entry point a component library exports. The host opens the library named by a
// registry entry, asks for its ProgID and creates its KAPIComponent object through it.
#pragma once

#include "kapi/Object.h"

extern "C" {
using KapiComponentProgIDFn = const char16_t* (*)();
using KapiCreateComponentFn = HRESULT (*)(IUnknown** component);
}

#define KAPI_COMPONENT_PROGID_SYMBOL "KapiComponentProgID"
#define KAPI_CREATE_COMPONENT_SYMBOL "KapiCreateComponent"

// Defines both entry points for ComponentClass, whose objects are created by `new`.
#define KAPI_DECLARE_COMPONENT(ProgIDLiteral, ComponentClass)                                                       \
  extern "C" __attribute__((visibility("default"))) const char16_t* KapiComponentProgID() { return ProgIDLiteral; } \
  extern "C" __attribute__((visibility("default"))) HRESULT KapiCreateComponent(IUnknown** out) {                   \
    if (!out) return E_POINTER;                                                                                     \
    *out = nullptr;                                                                                                 \
    return ::kapi::Guard([&] {                                                                                      \
      auto object = ::kapi::Make<ComponentClass>();                                                                 \
      *out = object->Unknown();                                                                                     \
      (*out)->AddRef();                                                                                             \
    });                                                                                                             \
  }
