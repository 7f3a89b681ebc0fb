/*
 * Maps TJabberPresence between its fields and a presence element. Build starts from the shared
 * packet element and renames it, Interpret reads the type, show, status and error back, and Assign
 * copies the fields into another packet. The type and show tables are indexed by enum value, so
 * their order must follow JabberPresenceType and JabberShowType. Each interface method runs its
 * work inside kapi::Guard.
 */
#include "Presence.h"

#include <array>

#include "StanzaError.h"

namespace stanzer {

namespace {
// Indexed by JabberPresenceType: Build writes the name at the value's position and Interpret
// stores the position of the matching name.
constexpr std::array<std::u16string_view, 8> kPresenceTypes = {
    u"unavailable", u"available", u"invisible", u"subscribe", u"unsubscribe", u"subscribed", u"unsubscribed", u"error"};
// Indexed by JabberShowType; stNone writes no show child.
constexpr std::array<std::u16string_view, 5> kShowTypes = {u"", u"chat", u"away", u"xa", u"dnd"};
}  // namespace

IXMLElementList* TJabberPresence::Extensions() {
  // Made on first use: a packet without extensions never needs the XML library for it.
  if (!extensions_) extensions_ = NewXMLElementList();
  return extensions_.Get();
}

void TJabberPresence::Build() {
  BuildPacketXML();
  auto* xml = xml_.Get();
  Write(xml, &IXMLElement::put_Name, u"presence");
  // The modulo keeps an out-of-range type inside the table: with 8 names, a type of 9 is written
  // as the name at index 1.
  SetAttribute(xml, u"type", kPresenceTypes[static_cast<std::size_t>(presType_) % kPresenceTypes.size()]);
  const auto show = static_cast<std::size_t>(showType_);
  // Index 0 and values past the table add no show; a show of 3 adds <show>xa</show>.
  if (show > 0 && show < kShowTypes.size()) AddChild(xml, u"show", kShowTypes[show]);
  if (!status_.empty()) AddChild(xml, u"status", status_);
  // Priority is written only after put_Priority has been called, even if it was set to 0, so an
  // untouched presence sends none.
  if (priorityGiven_) {
    // std::to_string yields only ASCII digits and a minus sign, so widening each char to char16_t
    // is exact: -5 becomes u"-5".
    const auto text = std::to_string(priority_);
    AddChild(xml, u"priority", std::u16string(text.begin(), text.end()));
  }
}

void TJabberPresence::Interpret() {
  const auto type = InterpretPacketXML();
  if (!xml_) return;
  auto* xml = xml_.Get();
  // A missing type means available; a type found in the table overrides this, and an unknown
  // non-empty type leaves presType_ as it was.
  if (type.empty()) presType_ = presAvailable;
  for (std::size_t i = 0; i < kPresenceTypes.size(); ++i)
    if (kPresenceTypes[i] == type) presType_ = static_cast<JabberPresenceType>(i);
  const auto show = ChildText(xml, u"show");
  // Starting at 1 keeps an empty show from matching the empty entry; an unknown show leaves
  // showType_ unchanged rather than resetting it to stNone.
  for (std::size_t i = 1; i < kShowTypes.size(); ++i)
    if (kShowTypes[i] == show) showType_ = static_cast<JabberShowType>(i);
  // Only the first error child is read; without one the earlier error message and code stay.
  if (auto error = FirstChild(xml, u"error")) {
    const auto info = ReadStanzaError(error.Get());
    errorMessage_ = info.text;
    errorCode_ = info.code;
  }
  // Unlike type and show, status is always replaced from the element.
  status_ = ChildText(xml, u"status");
}

// Copies the shared packet fields first, then the presence fields only when dest supports
// IJabberPresence. Because put_Priority marks a priority as given, a TJabberPresence copy will
// write a priority element even if the source never had one.
void TJabberPresence::Assign(IJabberPacket* dest) {
  AssignPacketTo(dest);
  auto presence = kapi::QueryAs<IJabberPresence>(dest);
  if (!presence) return;
  Check(presence->put_Priority(priority_));
  Check(presence->put_PresType(presType_));
  Check(presence->put_ShowType(showType_));
  Write(presence.Get(), &IJabberPresence::put_Status, status_);
  Write(presence.Get(), &IJabberPresence::put_ErrorMessage, errorMessage_);
  Check(presence->put_ErrorCode(errorCode_));
}

HRESULT TJabberPresence::BuildXML() {
  return kapi::Guard([&] { Build(); });
}
HRESULT TJabberPresence::InterpretXML() {
  return kapi::Guard([&] { Interpret(); });
}
HRESULT TJabberPresence::AssignTo(IJabberPacket* packet) {
  return kapi::Guard([&] { Assign(packet); });
}

HRESULT TJabberPresence::get_Priority(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(priority_, value); });
}
HRESULT TJabberPresence::put_Priority(std::int32_t value) {
  return kapi::Guard([&] {
    priority_ = value;
    priorityGiven_ = true;
  });
}
HRESULT TJabberPresence::get_PresType(JabberPresenceType* value) {
  return kapi::Guard([&] { kapi::Return(presType_, value); });
}
HRESULT TJabberPresence::put_PresType(JabberPresenceType value) {
  return kapi::Guard([&] { presType_ = value; });
}
HRESULT TJabberPresence::get_ShowType(JabberShowType* value) {
  return kapi::Guard([&] { kapi::Return(showType_, value); });
}
HRESULT TJabberPresence::put_ShowType(JabberShowType value) {
  return kapi::Guard([&] { showType_ = value; });
}
HRESULT TJabberPresence::get_Status(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(status_, value); });
}
HRESULT TJabberPresence::put_Status(BSTR value) {
  return kapi::Guard([&] { status_ = kapi::View(value); });
}
HRESULT TJabberPresence::get_Extensions(IXMLElementList** value) {
  return kapi::Guard([&] { kapi::Return(kapi::ComPtr<IXMLElementList>(Extensions()), value); });
}
HRESULT TJabberPresence::get_ErrorMessage(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(errorMessage_, value); });
}
HRESULT TJabberPresence::put_ErrorMessage(BSTR value) {
  return kapi::Guard([&] { errorMessage_ = kapi::View(value); });
}
HRESULT TJabberPresence::get_ErrorCode(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(errorCode_, value); });
}
HRESULT TJabberPresence::put_ErrorCode(std::int32_t value) {
  return kapi::Guard([&] { errorCode_ = value; });
}

}  // namespace stanzer
