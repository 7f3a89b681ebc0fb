/*
 * Loads a component library with dlopen and finds its two entry points. It wraps calling them: one
 * creates the component object, the other names its ProgID.
 */
#include "plugins/ComponentLibrary.h"

#include <dlfcn.h>

namespace kestrum {

TComponentLibrary OpenComponentLibrary(const QString& fileName) {
  const QByteArray path = fileName.toLocal8Bit();
  // No dlclose anywhere: see the header.
  void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    throw kapi::Error("Cannot load component library " + path.toStdString() + ": " + (reason ? reason : "unknown"));
  }
  TComponentLibrary library;
  library.ProgID = reinterpret_cast<KapiComponentProgIDFn>(dlsym(handle, KAPI_COMPONENT_PROGID_SYMBOL));
  library.Create = reinterpret_cast<KapiCreateComponentFn>(dlsym(handle, KAPI_CREATE_COMPONENT_SYMBOL));
  if (!library.ProgID || !library.Create) throw kapi::Error("No component entry points in " + path.toStdString());
  return library;
}

kapi::ComPtr<IUnknown> CreateComponentObject(const TComponentLibrary& library) {
  IUnknown* object = nullptr;
  kapi::Check(library.Create(&object));
  // A call that succeeds but yields no object is still an error.
  if (!object) throw kapi::Error("The component library created no object");
  return kapi::ComPtr<IUnknown>::Attach(object);
}

QString ComponentLibraryProgID(const TComponentLibrary& library) {
  const char16_t* progID = library.ProgID();
  // A null name becomes an empty string, which IsValidProgID rejects.
  return progID ? QString::fromUtf16(progID) : QString();
}

bool IsValidProgID(const QString& progID) {
  // Leading or trailing spaces are allowed as long as something else remains; "a\\b" and "a/b" are
  // rejected.
  return !progID.trimmed().isEmpty() && !progID.contains(QLatin1Char('\\')) && !progID.contains(QLatin1Char('/'));
}

}  // namespace kestrum
