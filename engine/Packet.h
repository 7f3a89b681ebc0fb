// The object form of one stanza. PacketImpl carries what every kind shares (addresses, id,
// type, element); the kinds derive from it and override BuildXML and InterpretXML.
#pragma once

#include <string>

#include "InstanceCreators.h"
#include "Interop.h"
#include "JID.h"

namespace stanzer {

std::u16string PacketTypeText(JabberPacketType type);
// False for a text that names no packet type.
bool PacketTypeFromText(std::u16string_view text, JabberPacketType& type);

template <class Base>
class PacketImpl : public Base {
 public:
  IXMLElement* Element() const { return xml_.Get(); }
  const std::u16string& ID() const { return packetID_; }
  void SetID(std::u16string id) { packetID_ = std::move(id); }
  JabberPacketType Type() const { return packetType_; }
  IJID* From() const { return fromJID_.Get(); }

  // Each kind renames the element and adds its own parts after these.
  void BuildPacketXML() {
    xml_ = NewXMLElement();
    Write(xml_.Get(), &IXMLElement::put_Name, u"packet");
    if (auto to = JIDText(toJID_.Get()); !to.empty()) SetAttribute(xml_.Get(), u"to", to);
    if (auto from = JIDText(fromJID_.Get()); !from.empty()) SetAttribute(xml_.Get(), u"from", from);
    if (!packetID_.empty()) SetAttribute(xml_.Get(), u"id", packetID_);
    SetAttribute(xml_.Get(), u"type", PacketTypeText(packetType_));
  }
  // Returns the type attribute's text, from which the kinds read their own type (empty
  // without an element).
  std::u16string InterpretPacketXML() {
    if (!xml_) return {};
    // Absent attributes are read as well: the reading adds them empty, as the model does.
    const AttributeReader attribute(xml_.Get());
    toJID_ = NewJIDOnDemand(attribute(u"to"));
    fromJID_ = NewJIDOnDemand(attribute(u"from"));
    packetID_ = attribute(u"id");
    auto type = attribute(u"type");
    PacketTypeFromText(type, packetType_);
    return type;
  }
  // An empty address is kept as none: the empty JID is made again when someone asks for it
  // (a roster keeps one presence per contact, most of them without a "to").
  void ForgetEmptyAddresses() {
    if (toJID_ && JIDText(toJID_.Get()).empty()) toJID_ = nullptr;
    if (fromJID_ && JIDText(fromJID_.Get()).empty()) fromJID_ = nullptr;
  }
  void AssignPacketTo(IJabberPacket* dest) {
    if (!dest) throw kapi::Error("Packet assign: no destination", E_POINTER);
    Check(dest->put_ToJID(NewJID(JIDText(toJID_.Get())).Get()));
    Check(dest->put_FromJID(NewJID(JIDText(fromJID_.Get())).Get()));
    Write(dest, &IJabberPacket::put_PacketID, packetID_);
    Check(dest->put_PacketType(packetType_));
  }

  // IJabberPacket
  HRESULT get_ToJID(IJID** value) override {
    return kapi::Guard([&] { kapi::Return(Ensure(toJID_), value); });
  }
  HRESULT put_ToJID(IJID* value) override {
    return kapi::Guard([&] { toJID_ = value; });
  }
  HRESULT get_FromJID(IJID** value) override {
    return kapi::Guard([&] { kapi::Return(Ensure(fromJID_), value); });
  }
  HRESULT put_FromJID(IJID* value) override {
    return kapi::Guard([&] { fromJID_ = value; });
  }
  HRESULT get_PacketID(BSTR* value) override {
    return kapi::Guard([&] { kapi::Return(packetID_, value); });
  }
  HRESULT put_PacketID(BSTR value) override {
    return kapi::Guard([&] { packetID_ = kapi::View(value); });
  }
  HRESULT get_XML(IXMLElement** value) override {
    return kapi::Guard([&] { kapi::Return(xml_, value); });
  }
  HRESULT put_XML(IXMLElement* value) override {
    return kapi::Guard([&] { xml_ = value; });
  }
  HRESULT BuildXML() override {
    return kapi::Guard([&] { BuildPacketXML(); });
  }
  HRESULT InterpretXML() override {
    return kapi::Guard([&] { InterpretPacketXML(); });
  }
  HRESULT get_PacketType(JabberPacketType* value) override {
    return kapi::Guard([&] { kapi::Return(packetType_, value); });
  }
  HRESULT put_PacketType(JabberPacketType value) override {
    return kapi::Guard([&] { packetType_ = value; });
  }
  HRESULT AssignTo(IJabberPacket* packet) override {
    return kapi::Guard([&] { AssignPacketTo(packet); });
  }

 protected:
  // Addresses start empty; the empty JID objects are made only when someone asks for them,
  // since most packets get theirs from InterpretXML or AssignTo anyway.
  static const kapi::ComPtr<IJID>& Ensure(kapi::ComPtr<IJID>& jid) {
    if (!jid) jid = kapi::Make<TJID>();
    return jid;
  }

  kapi::ComPtr<IJID> toJID_;
  kapi::ComPtr<IJID> fromJID_;
  std::u16string packetID_;
  JabberPacketType packetType_ = pktGet;
  kapi::ComPtr<IXMLElement> xml_;
};

}  // namespace stanzer
