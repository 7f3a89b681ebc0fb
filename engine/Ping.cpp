/*
 * Answers a ping get by sending hand-built iq result text that echoes the request's id and is
 * addressed back to the sender.
 */
#include "Ping.h"

#include "kapi/XmlEscape.h"

namespace stanzer {

HRESULT TPingHandler::get_NameSpace(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(XMLNS_PING, value); });
}

HRESULT TPingHandler::OnExecute(IJabberPacket* packet) {
  return kapi::Guard([&] {
    // Sets, results and errors are ignored, as is any ping that arrives once the connection is
    // gone.
    if (!packet || !link_->stanzer || ReadValue(packet, &IJabberPacket::get_PacketType) != pktGet) return;
    auto xml = ReadRef(packet, &IJabberPacket::get_XML);
    if (!xml) return;
    // The id and sender are XML-escaped because they go into quoted attributes of raw text.
    std::u16string answer = u"<iq type=\"result\" id=\"" + kapi::XMLEscape(Attribute(xml.Get(), u"id"), false) + u"\"";
    if (auto from = Attribute(xml.Get(), u"from"); !from.empty())
      answer += u" to=\"" + kapi::XMLEscape(from, false) + u"\"";
    link_->stanzer->SendText(answer + u"/>");
  });
}

}  // namespace stanzer
