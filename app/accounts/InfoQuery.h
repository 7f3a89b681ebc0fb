// The program's requests: an info query of the protocol library ("Kestrum.Jabber.InfoQuery")
// that a subclass fills with its own query and that is told its answer. Every packet
// operation goes to the inner packet; BuildXML and InterpretXML are where subclasses add theirs.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "kapi/Kapi.h"
#include "plugins/InstanceCreators.h"
#include "tlb/Jabber.h"
#include "tlb/XML.h"

namespace kestrum {

class TInfoQuery : public kapi::Object<IJabberInfoQuery, IJabberPacketNotifier> {
 public:
  // The inner packet and the JIDs come from services (by default the process-wide one); raises
  // when it cannot make them.
  explicit TInfoQuery(IKAPIServices* services = InstanceServices());

  std::function<void(TInfoQuery&)> onResult;
  std::function<void(TInfoQuery&)> onError;
  std::int32_t ErrorCode = 0;
  QString ErrorText;

  void SetPacketType(JabberPacketType type);
  void SetTo(const QString& jid);
  // The query element of the built or received packet; nil before either.
  kapi::ComPtr<IXMLElement> QueryElement() const;

  HRESULT get_ToJID(IJID** value) override { return inner_->get_ToJID(value); }
  HRESULT put_ToJID(IJID* value) override { return inner_->put_ToJID(value); }
  HRESULT get_FromJID(IJID** value) override { return inner_->get_FromJID(value); }
  HRESULT put_FromJID(IJID* value) override { return inner_->put_FromJID(value); }
  HRESULT get_PacketID(BSTR* value) override { return inner_->get_PacketID(value); }
  HRESULT put_PacketID(BSTR value) override { return inner_->put_PacketID(value); }
  HRESULT get_XML(IXMLElement** value) override { return inner_->get_XML(value); }
  HRESULT put_XML(IXMLElement* value) override { return inner_->put_XML(value); }
  HRESULT get_PacketType(JabberPacketType* value) override { return inner_->get_PacketType(value); }
  HRESULT put_PacketType(JabberPacketType value) override { return inner_->put_PacketType(value); }
  HRESULT AssignTo(IJabberPacket* packet) override { return inner_->AssignTo(packet); }
  HRESULT get_NameSpace(BSTR* value) override { return inner_->get_NameSpace(value); }
  HRESULT put_NameSpace(BSTR value) override { return inner_->put_NameSpace(value); }
  HRESULT get_QueryTagName(BSTR* value) override { return inner_->get_QueryTagName(value); }
  HRESULT put_QueryTagName(BSTR value) override { return inner_->put_QueryTagName(value); }
  HRESULT get_QueryTag(IXMLElement** value) override { return inner_->get_QueryTag(value); }

  HRESULT BuildXML() final;
  HRESULT InterpretXML() final;
  HRESULT OnResult() override;
  HRESULT OnError(std::int32_t errorCode, BSTR errorText) override;

 protected:
  // After the inner packet has built or read the iq and its query element.
  virtual void BuildQuery(IXMLElement* query) { (void)query; }
  virtual void ReadQuery(IXMLElement* query) { (void)query; }

  // A child with its text, added only when the text is not empty.
  static void AddText(IXMLElement* parent, const QString& name, const QString& text);
  static kapi::ComPtr<IXMLElement> AddElement(IXMLElement* parent, const QString& name);
  // The first child of that name; nil when there is none.
  static kapi::ComPtr<IXMLElement> Child(IXMLElement* parent, const QString& name);
  static QString ChildText(IXMLElement* parent, const QString& name);

 private:
  IKAPIServices* services_;
  kapi::ComPtr<IJabberInfoQuery> inner_;
};

}  // namespace kestrum
