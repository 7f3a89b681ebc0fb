/*
 * When built, fills a jabber:iq:register query with the non-empty account fields. When a result is
 * read, takes the server's instructions and registered marker from it.
 */
#include "accounts/RegisterRequest.h"

#include "kapi/QtString.h"

namespace kestrum {

TRegisterRequest::TRegisterRequest() {
  kapi::Check(put_NameSpace(kapi::ToBStr(QStringLiteral("jabber:iq:register")).Get()));
}

void TRegisterRequest::BuildQuery(IXMLElement* query) {
  AddText(query, QStringLiteral("username"), Username);
  AddText(query, QStringLiteral("password"), Password);
  AddText(query, QStringLiteral("email"), Email);
}

void TRegisterRequest::ReadQuery(IXMLElement* query) {
  Instructions = ChildText(query, QStringLiteral("instructions"));
  // Registered is true whenever the element is present, whatever its content.
  Registered = static_cast<bool>(Child(query, QStringLiteral("registered")));
}

}  // namespace kestrum
