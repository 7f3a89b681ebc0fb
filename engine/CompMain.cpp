/*
 * Maps the engine's class IDs to creators for its COM-style objects and hooks the class factory
 * into the host when the component loads. CreateInstance scans a fixed table for an exact ID
 * match. OnLoad stores the host's services first and then registers a new factory with them.
 */
#include "CompMain.h"

#include <functional>
#include <string_view>
#include <utility>

#include "Client.h"
#include "InstanceCreators.h"
#include "JabberObject.h"
#include "Message.h"
#include "Presence.h"
#include "Roster.h"
#include "SMSNumber.h"
#include "kapi/Component.h"

namespace stanzer {

namespace {

// Builds a T and returns it through its IUnknown, so each table entry can share one
// function-pointer type.
template <class T>
kapi::ComPtr<IUnknown> Create() {
  auto object = kapi::Make<T>();
  return kapi::ComPtr<IUnknown>(object->Unknown());
}

using Creator = kapi::ComPtr<IUnknown> (*)();

// The order does not matter: the IDs are distinct and the first exact match wins.
constexpr std::pair<std::u16string_view, Creator> kCreators[] = {
    {u"Kestrum.Jabber.JID", &Create<TJID>},
    {u"Kestrum.Jabber.Client", &Create<TStanzer>},
    {u"Kestrum.Jabber.JabberObject", &Create<TJabberObject>},
    {u"Kestrum.Jabber.JabberObjectList", &Create<TJabberObjectList>},
    {u"Kestrum.Jabber.JabberRosterItem", &Create<TJabberRosterItem>},
    {u"Kestrum.Jabber.Message", &Create<TJabberMessage>},
    {u"Kestrum.Jabber.Presence", &Create<TJabberPresence>},
    {u"Kestrum.Jabber.InfoQuery", &Create<TJabberIQ>},
    {u"Kestrum.Jabber.SMSNumber", &Create<TSMSNumber>},
};

}  // namespace

HRESULT TStanzerClassFactory::CreateInstance(BSTR id, IUnknown** result) {
  return kapi::Guard([&] {
    auto& object = kapi::OutSlot(result);
    const auto name = kapi::View(id);
    // A linear scan. When no ID matches, the loop ends without writing object, and the call still
    // succeeds.
    for (const auto& [known, create] : kCreators) {
      if (known == name) {
        // Detach passes the reference held by the created pointer on to the caller.
        object = create().Detach();
        return;
      }
    }
  });
}

HRESULT TStanzerComponent::OnLoad(IKAPIServices* kapi) {
  return kapi::Guard([&] {
    // A null services object ends the load with E_POINTER before anything is stored or registered.
    if (!kapi) throw kapi::Error("OnLoad: no services object", E_POINTER);
    SetServices(kapi);
    auto factory = kapi::Make<TStanzerClassFactory>();
    kapi::Check(kapi->RegisterClassFactory(factory.Get()));
  });
}

HRESULT TStanzerComponent::get_RequiredAPIVersion(std::int32_t* value) {
  // Reports 0 as the required API version.
  return kapi::Guard([&] { kapi::Return(0, value); });
}

HRESULT TStanzerComponent::OnInit() { return S_OK; }
HRESULT TStanzerComponent::OnUnload() { return S_OK; }

}  // namespace stanzer

KAPI_DECLARE_COMPONENT(u"Stanzer.KAPIComponent", stanzer::TStanzerComponent)
