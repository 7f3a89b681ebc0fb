/*
 * Handles out-of-band file offers in the jabber:iq:oob namespace. Each set packet becomes a
 * file-transfer event carrying the sender, the packet's element and the offered URL, which OnQueue
 * then queues.
 */
#include "events/OobOffers.h"

#include "events/KestrumEvents.h"
#include "kapi/Properties.h"
#include "tlb/XML.h"

namespace kestrum {

HRESULT OobOfferHandler::get_NameSpace(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(std::u16string_view(u"jabber:iq:oob"), value); });
}

HRESULT OobOfferHandler::OnExecute(IJabberPacket* packet) {
  return kapi::Guard([&] {
    // Null packets and any type other than set are ignored, and Guard still reports success.
    if (!packet || kapi::ReadValue(packet, &IJabberPacket::get_PacketType) != pktSet) return;
    auto from = kapi::ReadRef(packet, &IJabberPacket::get_FromJID);
    auto xml = kapi::ReadRef(packet, &IJabberPacket::get_XML);
    QString url;
    // The first child is taken as the query, and its url child's text is read. Without children
    // the URL stays empty, but the event is still queued.
    if (auto children = xml ? kapi::ReadRef(xml.Get(), &IXMLElement::get_Children) : nullptr;
        children && kapi::ReadValue(children.Get(), &IXMLElementList::get_Count) > 0) {
      kapi::ComPtr<IXMLElement> query;
      kapi::Check(children->get_Items(0, query.Out()));
      kapi::BStr text;
      kapi::Check(query->GetChildText(kapi::BStr(u"url").Get(), text.Out()));
      url = QString::fromStdU16String(std::u16string(text.View()));
    }
    auto event = MakeKestrumEvent(env_, QStringLiteral("Kestrum.FileTrans"));
    // The cast relies on MakeKestrumEvent building a TFileEvent for this ID.
    auto* file = static_cast<TFileEvent*>(event.Get());
    file->SetSender(from.Get());
    // Whitespace around the URL is trimmed.
    file->SetOffer(xml.Get(), url.trimmed());
    kapi::Check(event->OnQueue());
  });
}

}  // namespace kestrum
