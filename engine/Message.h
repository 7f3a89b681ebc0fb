// A message stanza: body, subject, XHTML body, out-of-band URL, message events, extensions.
#pragma once

#include <vector>

#include "Packet.h"

namespace stanzer {

class TJabberMessage : public PacketImpl<kapi::Object<IJabberMessage>> {
 public:
  const std::u16string& BodyText() const { return body_; }

  HRESULT BuildXML() override;
  HRESULT InterpretXML() override;

  HRESULT get_Body(BSTR* value) override;
  HRESULT put_Body(BSTR value) override;
  HRESULT get_Subject(BSTR* value) override;
  HRESULT put_Subject(BSTR value) override;
  HRESULT get_XHTML(BSTR* value) override;
  HRESULT put_XHTML(BSTR value) override;
  HRESULT get_MessageType(JabberMessageType* value) override;
  HRESULT put_MessageType(JabberMessageType value) override;
  HRESULT get_EventsID(BSTR* value) override;
  HRESULT put_EventsID(BSTR value) override;
  HRESULT get_Events(std::int32_t* value) override;
  HRESULT put_Events(std::int32_t value) override;
  HRESULT get_URL(BSTR* value) override;
  HRESULT put_URL(BSTR value) override;
  HRESULT get_Description(BSTR* value) override;
  HRESULT put_Description(BSTR value) override;
  HRESULT get_Extensions(IXMLElementList** value) override;

 private:
  IXMLElementList* Extensions();
  void Build();
  void Interpret();

  std::u16string body_, subject_, xhtml_, url_, description_, eventsID_;
  JabberMessageType messageType_ = mtNormal;
  std::int32_t events_ = 0;
  kapi::ComPtr<IXMLElementList> extensions_;
  // Extensions read from the element and not yet put in the list, which Extensions makes.
  std::vector<kapi::ComPtr<IXMLElement>> unlisted_;
};

// The XHTML body within the raw inner markup of a message: from the first "<body" after
// "<html" up to and including the next "</body>"; empty when there is none.
std::u16string ExtractXHTML(std::u16string_view innerXML);

// The XHTML as it goes out: a leading body start tag without a default namespace gets the
// XHTML one, so that clients which look for the body by its namespace find it. Anything else
// (markup that does not start with a body, a body with its own namespace) is left as it is.
std::u16string WithXhtmlNamespace(std::u16string_view xhtml);

}  // namespace stanzer
