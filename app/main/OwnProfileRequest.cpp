/*
 * Builds a vCard get query once in the constructor and sends this object itself as the packet. The
 * engine's result or error therefore arrives at OnResult or OnError, while every packet property
 * is forwarded to the wrapped query. On a result, the NICKNAME child's trimmed text goes to the
 * callback; errors are ignored.
 */
#include "main/OwnProfileRequest.h"

#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

namespace {

template <class I>
kapi::ComPtr<I> CreateByID(IKAPIServices* services, const char16_t* id) {
  kapi::ComPtr<IUnknown> object;
  kapi::BStr name(id);
  kapi::Check(services->CreateInstance(name.Get(), object.Out()));
  auto result = object.As<I>();
  // An object that was created but lacks the wanted interface is an error, just like a failed
  // creation.
  if (!result) throw kapi::Error(u"Could not create " + std::u16string(id));
  return result;
}

}  // namespace

OwnProfileRequest::OwnProfileRequest(IKAPIServices* services, std::function<void(const QString&)> onAnswer)
    : services_(services),
      iq_(CreateByID<IJabberInfoQuery>(services, u"Kestrum.Jabber.InfoQuery")),
      onAnswer_(std::move(onAnswer)) {
  kapi::Check(iq_->put_PacketType(pktGet));
  kapi::Write(iq_.Get(), &IJabberInfoQuery::put_QueryTagName, u"vCard");
  kapi::Write(iq_.Get(), &IJabberInfoQuery::put_NameSpace, u"vcard-temp");
}

void OwnProfileRequest::Send(IStanzer* engine) {
  // When the engine has no own JID, the query is sent with no recipient set.
  if (auto own = kapi::ReadRef(static_cast<IJabberObject*>(engine), &IJabberObject::get_JID)) {
    // To the bare JID: the profile belongs to the account, not to this resource.
    auto to = CreateByID<IJID>(services_, u"Kestrum.Jabber.JID");
    kapi::Write(to.Get(), &IJID::Parse, kapi::Read(own.Get(), &IJID::get_Base));
    kapi::Check(iq_->put_ToJID(to.Get()));
  }
  kapi::Check(engine->SendPacket(this));
}

HRESULT OwnProfileRequest::OnResult() {
  return kapi::Guard([&] {
    // Stays empty when the answer carries no query tag.
    QString nickname;
    if (auto vcard = kapi::ReadRef(iq_.Get(), &IJabberInfoQuery::get_QueryTag)) {
      kapi::BStr child(u"NICKNAME");
      kapi::BStr text;
      kapi::Check(vcard->GetChildText(child.Get(), text.Out()));
      nickname = kapi::ToQString(text.Get()).trimmed();
    }
    if (onAnswer_) onAnswer_(nickname);
  });
}

HRESULT OwnProfileRequest::OnError(std::int32_t, BSTR) { return S_OK; }

}  // namespace kestrum
