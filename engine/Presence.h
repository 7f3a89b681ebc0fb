// A presence stanza: availability, show, status, priority and the error of an error answer.
#pragma once

#include "Packet.h"

namespace stanzer {

// The three overrides below replace PacketImpl's BuildXML, InterpretXML and AssignTo so the
// presence parts are written, read and copied as well as the shared ones.
class TJabberPresence : public PacketImpl<kapi::Object<IJabberPresence>> {
 public:
  // Lets engine code holding the concrete class read the type without the HRESULT getter.
  JabberPresenceType PresenceType() const { return presType_; }

  HRESULT BuildXML() override;
  HRESULT InterpretXML() override;
  HRESULT AssignTo(IJabberPacket* packet) override;

  HRESULT get_Priority(std::int32_t* value) override;
  HRESULT put_Priority(std::int32_t value) override;
  HRESULT get_PresType(JabberPresenceType* value) override;
  HRESULT put_PresType(JabberPresenceType value) override;
  HRESULT get_ShowType(JabberShowType* value) override;
  HRESULT put_ShowType(JabberShowType value) override;
  HRESULT get_Status(BSTR* value) override;
  HRESULT put_Status(BSTR value) override;
  HRESULT get_Extensions(IXMLElementList** value) override;
  HRESULT get_ErrorMessage(BSTR* value) override;
  HRESULT put_ErrorMessage(BSTR value) override;
  HRESULT get_ErrorCode(std::int32_t* value) override;
  HRESULT put_ErrorCode(std::int32_t value) override;

 private:
  IXMLElementList* Extensions();
  void Build();
  void Interpret();
  void Assign(IJabberPacket* dest);

  // priorityGiven_ records that put_Priority was called; without it Build could not tell an unset
  // priority from a set 0.
  std::int32_t priority_ = 0;
  bool priorityGiven_ = false;
  // A new presence is unavailable until a type is set or interpreted.
  JabberPresenceType presType_ = presUnavailable;
  JabberShowType showType_ = stNone;
  std::u16string status_, errorMessage_;
  std::int32_t errorCode_ = 0;
  // Stays null until Extensions() makes it on first request.
  kapi::ComPtr<IXMLElementList> extensions_;
};

}  // namespace stanzer
