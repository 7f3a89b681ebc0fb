// The contexts handed to command targets: the general one the program makes current, and a
// contact context that names one roster item.
#pragma once

#include "kapi/Kapi.h"
#include "tlb/Jabber.h"
#include "tlb/KAPI.h"

namespace kestrum {

class TKAPIGeneralContext final : public kapi::Object<IKAPIGeneralContext> {};

class TKAPIContactContext final : public kapi::Object<IKAPIContactContext> {
 public:
  void SetContact(IJabberRosterItem* contact) { contact_ = contact; }
  HRESULT get_Contact(IJabberRosterItem** value) override;

 private:
  kapi::ComPtr<IJabberRosterItem> contact_;
};

}  // namespace kestrum
