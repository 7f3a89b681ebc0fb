// An ordered list of Jabber objects; members may be shared with other lists.
#pragma once

#include <vector>

#include "Kestrum_TLB.h"

namespace stanzer {

class TJabberObjectList : public kapi::Object<IJabberObjectList> {
 public:
  const std::vector<kapi::ComPtr<IJabberObject>>& Members() const { return items_; }
  void ClearMembers() { items_.clear(); }

  HRESULT Add(IJabberObject* item) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT Delete(std::int32_t index) override;
  HRESULT Remove(IJabberObject* item) override;
  HRESULT get_Items(std::int32_t index, IJabberObject** value) override;
  HRESULT Clear() override;
  HRESULT Find(IJID* jid, IJabberObject** result) override;

 private:
  std::vector<kapi::ComPtr<IJabberObject>> items_;
};

}  // namespace stanzer
