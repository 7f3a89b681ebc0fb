/*
 * Implements the event-type objects that components see, the list that holds them, and the
 * program's fixed table of its own event kinds. Each TKAPIEventType only hands back the values it
 * was built with. TKAPIEventTypes keeps added types in order and looks them up either by position
 * or by ID. In an ID lookup a later type registered under the same ID hides an earlier one.
 * KestrumEventTypes builds its table once, and FindKestrumEventType scans that table in order.
 */
#include "events/EventTypes.h"

#include "kapi/QtString.h"

namespace kestrum {

HRESULT TKAPIEventType::get_ID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(id_, value); });
}

HRESULT TKAPIEventType::get_Name(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(name_, value); });
}

HRESULT TKAPIEventType::get_Description(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(description_, value); });
}

HRESULT TKAPIEventType::get_Icon(std::uint32_t* value) {
  return kapi::Guard([&] { kapi::Return(icon_, value); });
}

HRESULT TKAPIEventType::get_Sendable(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(sendable_), value); });
}

HRESULT TKAPIEventTypes::get_Item(VARIANT index, IKAPIEventType** value) {
  return kapi::Guard([&] {
    kapi::OutSlot(value);
    std::int64_t position = -1;
    // Integer kinds give a zero-based position. A string is taken as an ID and resolved through
    // Find, so an unknown ID yields nil rather than an error. Any other variant kind returns
    // without an item.
    switch (index.vt) {
      case VT_I2:
        position = index.iVal;
        break;
      case VT_I4:
        position = index.lVal;
        break;
      case VT_I8:
        position = index.llVal;
        break;
      case VT_UI1:
        position = index.bVal;
        break;
      case VT_BSTR:
        kapi::Return(Find(kapi::ToQString(index.bstrVal)), value);
        return;
      default:
        return;  // other kinds select nothing
    }
    // A negative or past-the-end position throws. For example, with three items, index 3 raises
    // ListIndexError(3).
    if (position < 0 || position >= static_cast<std::int64_t>(items_.size()))
      throw kapi::ListIndexError(static_cast<long>(position));
    kapi::Return(items_[static_cast<std::size_t>(position)], value);
  });
}

HRESULT TKAPIEventTypes::get_Count(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(items_.size()), value); });
}

HRESULT TKAPIEventTypes::Add(IKAPIEventType* item) {
  return kapi::Guard([&] {
    // A null item is refused with E_INVALIDARG. Duplicate IDs are accepted, and Find then prefers
    // the newest.
    if (!item) throw kapi::Error("Cannot add a nil event type", E_INVALIDARG);
    items_.emplace_back(item);
  });
}

kapi::ComPtr<IKAPIEventType> TKAPIEventTypes::Find(const QString& id) const {
  const std::u16string wanted = id.toStdU16String();
  // Walks from the newest item to the oldest, so the last type added under an ID wins. A failing
  // ID read throws through Check.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    kapi::BStr itemID;
    kapi::Check((*it)->get_ID(itemID.Out()));
    if (itemID.View() == wanted) return *it;
  }
  return nullptr;
}

const std::vector<TKestrumEventTypeInfo>& KestrumEventTypes() {
  // A function-local static, built on the first call and returned by reference after that.
  static const std::vector<TKestrumEventTypeInfo> types{
      {u"Kestrum.Message", "SMessageEvent", true, u"Kestrum.Sound.MessageIn", true},
      {u"Kestrum.ChatMsg", "SChatEvent", true, u"Kestrum.Sound.ChatIn", true},
      {u"Kestrum.Headline", "SHeadlineEvent", false, u"Kestrum.Sound.HeadlineIn", true},
      {u"Kestrum.SysMessage", "SSystemMessage", false, u"Kestrum.Sound.SysMessage", true},
      {u"Kestrum.AuthRequest", "SSubscriptionReq", false, u"", true},
      {u"Kestrum.SubApproved", "SSubscriptionApproval", false, u"Kestrum.Sound.SysMessage", true},
      {u"Kestrum.SubDenied", "SSubscriptionDenial", false, u"Kestrum.Sound.SysMessage", true},
      // Registered with the built-in ones: out-of-band file offers arrive as this type.
      {u"Kestrum.FileTrans", "SFileEvent", true, u"Kestrum.Sound.FileTransIn", true},
      {u"Kestrum.SMS", "", true, u"Kestrum.Sound.SMSIn", false},
  };
  return types;
}

const TKestrumEventTypeInfo* FindKestrumEventType(const QString& id) {
  for (const auto& info : KestrumEventTypes())
    if (id == QString::fromUtf16(info.ID)) return &info;
  return nullptr;
}

}  // namespace kestrum
