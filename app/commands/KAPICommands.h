// IKAPICommands over the main window's action list.
#pragma once

#include "kapi/Kapi.h"
#include "tlb/KAPI.h"

namespace kestrum {

class TActionList;

class TKAPICommands final : public kapi::Object<IKAPICommands> {
 public:
  // The list must outlive this object.
  explicit TKAPICommands(TActionList& list) : list_(list) {}

  HRESULT get_Item(VARIANT index, IKAPICommand** value) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT AddCommand(BSTR id, BSTR text, BSTR description, std::uint32_t bitmap, VARIANT_BOOL internalBitmap,
                     IKAPICommandTarget* commandTarget, IKAPICommand** result) override;

 private:
  TActionList& list_;
};

}  // namespace kestrum
