// Component libraries: the stand-in for activating a component's ProgID. A library exports
// KapiComponentProgID and KapiCreateComponent (kapi/Component.h).
#pragma once

#include <QString>

#include "kapi/Component.h"

namespace kestrum {

struct TComponentLibrary {
  KapiComponentProgIDFn ProgID = nullptr;
  KapiCreateComponentFn Create = nullptr;
};

// Opens a component library and finds its entry points; raises kapi::Error when the file is
// not a library or lacks them. Libraries stay loaded for the life of the process: objects they
// created may outlive every reference to their component.
TComponentLibrary OpenComponentLibrary(const QString& fileName);

// Creates the library's component object.
kapi::ComPtr<IUnknown> CreateComponentObject(const TComponentLibrary& library);

// The ProgID the library declares.
QString ComponentLibraryProgID(const TComponentLibrary& library);

// A ProgID that can name a registry subkey: not empty, no key separators.
bool IsValidProgID(const QString& progID);

}  // namespace kestrum
