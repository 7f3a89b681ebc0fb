// The request for the user's own profile (vCard), made when a login completes so that the
// account name can become the user's nickname.
#pragma once

#include <QString>

#include <functional>

#include "Kestrum_TLB.h"

namespace kestrum {

class OwnProfileRequest final : public kapi::Object<IJabberInfoQuery, IJabberPacketNotifier> {
 public:
  // nickname gets the NICKNAME of the answer (empty when it has none); errors are not reported.
  OwnProfileRequest(IKAPIServices* services, std::function<void(const QString& nickname)> onAnswer);

  // A get to the user's bare JID.
  void Send(IStanzer* engine);

  HRESULT OnResult() override;
  HRESULT OnError(std::int32_t code, BSTR text) override;

  HRESULT get_ToJID(IJID** v) override { return iq_->get_ToJID(v); }
  HRESULT put_ToJID(IJID* v) override { return iq_->put_ToJID(v); }
  HRESULT get_FromJID(IJID** v) override { return iq_->get_FromJID(v); }
  HRESULT put_FromJID(IJID* v) override { return iq_->put_FromJID(v); }
  HRESULT get_PacketID(BSTR* v) override { return iq_->get_PacketID(v); }
  HRESULT put_PacketID(BSTR v) override { return iq_->put_PacketID(v); }
  HRESULT get_XML(IXMLElement** v) override { return iq_->get_XML(v); }
  HRESULT put_XML(IXMLElement* v) override { return iq_->put_XML(v); }
  HRESULT BuildXML() override { return iq_->BuildXML(); }
  HRESULT InterpretXML() override { return iq_->InterpretXML(); }
  HRESULT get_PacketType(JabberPacketType* v) override { return iq_->get_PacketType(v); }
  HRESULT put_PacketType(JabberPacketType v) override { return iq_->put_PacketType(v); }
  HRESULT AssignTo(IJabberPacket* p) override { return iq_->AssignTo(p); }
  HRESULT get_NameSpace(BSTR* v) override { return iq_->get_NameSpace(v); }
  HRESULT put_NameSpace(BSTR v) override { return iq_->put_NameSpace(v); }
  HRESULT get_QueryTagName(BSTR* v) override { return iq_->get_QueryTagName(v); }
  HRESULT put_QueryTagName(BSTR v) override { return iq_->put_QueryTagName(v); }
  HRESULT get_QueryTag(IXMLElement** v) override { return iq_->get_QueryTag(v); }

 private:
  IKAPIServices* services_;
  kapi::ComPtr<IJabberInfoQuery> iq_;
  std::function<void(const QString&)> onAnswer_;
};

}  // namespace kestrum
