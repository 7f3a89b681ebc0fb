// A component as the host lists it: one record per registry entry read at start-up.
#pragma once

#include <QString>

#include <cstdint>

#include "kapi/Kapi.h"
#include "tlb/Component.h"

namespace kestrum {

enum TLoadStatus : std::uint8_t { lsLoaded = 0, lsFailed = 1, lsNeedsNewerHost = 2 };

struct TKAPIComponent {
  QString ID;  // the registry subkey name: the component's ProgID
  QString Name;
  QString Description;
  bool Visible = false;
  bool Removable = false;
  TLoadStatus LoadStatus = lsLoaded;
  kapi::ComPtr<IKAPIComponent> Component;  // nil when creation failed
  QString LoadError;                       // why loading failed, for the log
};

// Install and remove failures the component manager shows with their own message.
class EKAPIComponentError : public kapi::Error {
 public:
  using kapi::Error::Error;
};

}  // namespace kestrum
