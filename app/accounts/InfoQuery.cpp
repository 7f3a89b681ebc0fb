/*
 * Wraps an info query made through the services and sends all packet work to it. BuildXML and
 * InterpretXML first let the inner packet build or parse the iq, then pass its query element, when
 * there is one, to the subclass hooks. Result and error notifications go to the onResult and
 * onError callbacks; the error path stores the code and text first. The static helpers add and
 * read named children for those hooks.
 */
#include "accounts/InfoQuery.h"

#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "plugins/InstanceCreators.h"

namespace kestrum {

TInfoQuery::TInfoQuery(IKAPIServices* services)
    : services_(services),
      inner_(CreateObject(services, QStringLiteral("Kestrum.Jabber.InfoQuery")).As<IJabberInfoQuery>()) {
  // If the created object lacks the info-query interface, no forwarded call would have a target,
  // so construction stops here.
  if (!inner_) throw EInstanceException("Kestrum.Jabber.InfoQuery is not an info query");
}

void TInfoQuery::SetPacketType(JabberPacketType type) { kapi::Check(inner_->put_PacketType(type)); }

void TInfoQuery::SetTo(const QString& jid) {
  // Each call makes a fresh JID that parses the string. A parse failure raises through Check
  // before the packet's recipient changes.
  auto to = CreateObject(services_, QStringLiteral("Kestrum.Jabber.JID")).As<IJID>();
  if (!to) throw EInstanceException("Kestrum.Jabber.JID is not a JID");
  kapi::Check(to->Parse(kapi::ToBStr(jid).Get()));
  kapi::Check(inner_->put_ToJID(to.Get()));
}

kapi::ComPtr<IXMLElement> TInfoQuery::QueryElement() const {
  return kapi::ReadRef(inner_.Get(), &IJabberInfoQuery::get_QueryTag);
}

// The subclass hook runs only after the inner build succeeded, and only when a query element
// exists.
HRESULT TInfoQuery::BuildXML() {
  return kapi::Guard([&] {
    kapi::Check(inner_->BuildXML());
    if (auto query = QueryElement()) BuildQuery(query.Get());
  });
}

HRESULT TInfoQuery::InterpretXML() {
  return kapi::Guard([&] {
    kapi::Check(inner_->InterpretXML());
    if (auto query = QueryElement()) ReadQuery(query.Get());
  });
}

HRESULT TInfoQuery::OnResult() {
  return kapi::Guard([&] {
    if (onResult) onResult(*this);
  });
}

HRESULT TInfoQuery::OnError(std::int32_t errorCode, BSTR errorText) {
  return kapi::Guard([&] {
    // These are stored before the callback runs, so onError can read them from the packet it is
    // given.
    ErrorCode = errorCode;
    ErrorText = kapi::ToQString(errorText);
    if (onError) onError(*this);
  });
}

kapi::ComPtr<IXMLElement> TInfoQuery::AddElement(IXMLElement* parent, const QString& name) {
  auto children = kapi::ReadRef(parent, &IXMLElement::get_Children);
  kapi::ComPtr<IXMLElement> child;
  kapi::Check(children->AddEx(kapi::ToBStr(name).Get(), nullptr, child.Out()));
  return child;
}

void TInfoQuery::AddText(IXMLElement* parent, const QString& name, const QString& text) {
  if (text.isEmpty()) return;
  auto children = kapi::ReadRef(parent, &IXMLElement::get_Children);
  kapi::ComPtr<IXMLElement> child;
  kapi::Check(children->AddEx(kapi::ToBStr(name).Get(), kapi::ToBStr(text).Get(), child.Out()));
}

kapi::ComPtr<IXMLElement> TInfoQuery::Child(IXMLElement* parent, const QString& name) {
  auto children = kapi::ReadRef(parent, &IXMLElement::get_Children);
  kapi::ComPtr<IXMLElement> child;
  kapi::Check(children->get_ItemsByName(kapi::ToBStr(name).Get(), child.Out()));
  return child;
}

QString TInfoQuery::ChildText(IXMLElement* parent, const QString& name) {
  auto child = Child(parent, name);
  // A missing child gives an empty string, so callers cannot tell an absent element from an empty
  // one.
  return child ? QString::fromStdU16String(kapi::Read(child.Get(), &IXMLElement::get_Text)) : QString();
}

}  // namespace kestrum
