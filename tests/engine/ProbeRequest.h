// A request of a plugin for the scripted tests: an info query of the engine that records
// the answers it is told.
#pragma once

#include "EngineEnvironment.h"

namespace enginetest {

// Wraps an info query created at construction and forwards every packet and query method to it
// unchanged. OnResult and OnError append to answers in call order, so a test can compare the whole
// sequence. A 404 error with text Not Found is recorded as "404 Not Found".
class ProbeRequest : public kapi::Object<IJabberInfoQuery, IJabberPacketNotifier> {
 public:
  ProbeRequest() : iq_(Create<IJabberInfoQuery>(u"Kestrum.Jabber.InfoQuery")) {}
  // One entry per notification received: "result", or the code and the text joined by a space.
  std::vector<std::string> answers;

  HRESULT OnResult() override {
    answers.push_back("result");
    return S_OK;
  }
  HRESULT OnError(std::int32_t code, BSTR text) override {
    answers.push_back(std::to_string(code) + " " + kapi::ToUtf8(text));
    return S_OK;
  }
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
  // The wrapped query, created in the constructor and held for this object's lifetime; every
  // forwarded call reaches it.
  ComPtr<IJabberInfoQuery> iq_;
};

}  // namespace enginetest
