// The connection's side of who may speak for whom, and the answers the protocol owes to
// queries it receives.
#include "Client.h"
#include "InstanceCreators.h"

namespace stanzer {

namespace {

constexpr char16_t kStanzaErrorNS[] = u"urn:ietf:params:xml:ns:xmpp-stanzas";

// An iq of the given type back to whoever sent query, with the same id.
ComPtr<IXMLElement> ReplyTo(IJabberPacket* query, std::u16string_view type) {
  auto reply = NewXMLElement();
  Write(reply.Get(), &IXMLElement::put_Name, u"iq");
  if (auto request = ReadRef(query, &IJabberPacket::get_XML)) {
    if (auto from = Attribute(request.Get(), u"from"); !from.empty()) SetAttribute(reply.Get(), u"to", from);
    if (auto id = Attribute(request.Get(), u"id"); !id.empty()) SetAttribute(reply.Get(), u"id", id);
  }
  SetAttribute(reply.Get(), u"type", type);
  return reply;
}

}  // namespace

AccountAddresses TStanzer::OwnAddresses() const { return AccountAddressesOf(jid_.Get()); }

bool TStanzer::AcceptsAnswer(IJabberPacket* request, IJabberPacket* answer) const {
  auto to = ReadRef(request, &IJabberPacket::get_ToJID);
  auto from = ReadRef(answer, &IJabberPacket::get_FromJID);
  return IsAnswerSender(to.Get(), from.Get(), OwnAddresses());
}

bool TStanzer::IsAnswerTo(IJabberPacket* packet, std::u16string_view nameSpace) const {
  return packet && currentAnswer_ && kapi::SameObject(currentAnswer_.Get(), packet) &&
         currentRequestNameSpace_ == nameSpace;
}

bool TStanzer::IsLastReaderOfAnswer(IJabberPacket* packet, std::u16string_view nameSpace,
                                    const INSHandler* handler) const {
  if (!currentAnswerLetGo_ || !IsAnswerTo(packet, nameSpace)) return false;
  for (const auto& other : handlers_)
    if (other.Get() != handler && Read(other.Get(), &INSHandler::get_NameSpace) == nameSpace) return false;
  if (!children_) return true;
  BStr name(nameSpace);
  for (const auto& child : children_->Members()) {
    VARIANT_BOOL handled = VARIANT_FALSE;
    Check(child->HasNSHandler(name.Get(), &handled));
    if (FromVariantBool(handled)) return false;
  }
  return true;
}

void TStanzer::ReplyResult(IJabberPacket* query) {
  SendText(Read(ReplyTo(query, u"result").Get(), &IXMLElement::get_XML));
}

void TStanzer::ReplyServiceUnavailable(IJabberPacket* query) {
  auto reply = ReplyTo(query, u"error");
  auto error = AddChild(reply.Get(), u"error");
  SetAttribute(error.Get(), u"code", u"503");
  SetAttribute(error.Get(), u"type", u"cancel");
  SetAttribute(AddChild(error.Get(), u"service-unavailable").Get(), u"xmlns", kStanzaErrorNS);
  SendText(Read(reply.Get(), &IXMLElement::get_XML));
}

void TStanzer::RefuseIfUnhandled(TJabberIQ* iq) {
  const auto type = iq->Type();
  if (type != pktGet && type != pktSet) return;
  // Only handlers on the connection itself serve queries; those of service objects merely
  // say what a service supports.
  BStr nameSpace(iq->NameSpaceText());
  VARIANT_BOOL handled = VARIANT_FALSE;
  Check(HasNSHandler(nameSpace.Get(), &handled));
  if (!FromVariantBool(handled)) ReplyServiceUnavailable(iq);
}

}  // namespace stanzer
