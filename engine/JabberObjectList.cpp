/*
 * COM members of TJabberObjectList: a vector of shared member pointers with bounds-checked index
 * access, removal by identity, and lookup by address with the resource ignored.
 */
#include "JabberObjectList.h"

#include <algorithm>

#include "Interop.h"

namespace stanzer {

HRESULT TJabberObjectList::Add(IJabberObject* item) {
  // Null and duplicate items are stored as given.
  return kapi::Guard([&] { items_.emplace_back(item); });
}
HRESULT TJabberObjectList::get_Count(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(items_.size()), value); });
}
HRESULT TJabberObjectList::Delete(std::int32_t index) {
  return kapi::Guard([&] {
    if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) throw kapi::ListIndexError(index);
    items_.erase(items_.begin() + index);
  });
}
HRESULT TJabberObjectList::Remove(IJabberObject* item) {
  return kapi::Guard([&] {
    // Compares pointers, so only the same object is removed, and only its first occurrence. An
    // item that is absent is no error.
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& m) { return m.Get() == item; });
    if (it != items_.end()) items_.erase(it);
  });
}
HRESULT TJabberObjectList::get_Items(std::int32_t index, IJabberObject** value) {
  return kapi::Guard([&] {
    if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) throw kapi::ListIndexError(index);
    kapi::Return(items_[static_cast<std::size_t>(index)], value);
  });
}
HRESULT TJabberObjectList::Clear() {
  return kapi::Guard([&] { items_.clear(); });
}
// Compares each member's JID using cmNoResource. For example, members a@s/x and a@s/y both match
// a@s, and the later one is returned. With no match, found stays empty.
HRESULT TJabberObjectList::Find(IJID* jid, IJabberObject** result) {
  return kapi::Guard([&] {
    kapi::OutSlot(result);
    ComPtr<IJabberObject> found;
    for (const auto& member : items_) {
      auto memberJID = ReadRef(member.Get(), &IJabberObject::get_JID);
      // Every member is checked, so one member without a JID fails the whole lookup, even after a
      // match.
      if (!memberJID) throw kapi::Error("Jabber object list: a member has no JID");
      VARIANT_BOOL same = VARIANT_FALSE;
      Check(memberJID->Compare(jid, cmNoResource, &same));
      if (same) found = member;  // the last match wins
    }
    kapi::Return(found, result);
  });
}

}  // namespace stanzer
