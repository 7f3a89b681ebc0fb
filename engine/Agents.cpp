/*
 * Asks the server for its services with "jabber:iq:agents" and records each listed agent as a
 * service object under the connection's server object. The request reads the answer; the connect
 * step sends the request and completes as soon as any answer arrives. The step reports jcsOK on
 * both a result and an error answer, so a server without this list does not stop the login.
 */
#include "Agents.h"

#include <array>

#include "JabberObject.h"
#include "NameSpaceConsts.h"

namespace stanzer {

TJabberAgentsRequest::TJabberAgentsRequest(StanzerLinkPtr link) : link_(std::move(link)) { nameSpace_ = XMLNS_AGENTS; }

void TJabberAgentsRequest::HandleResult() {
  if (xml_ && link_ && link_->stanzer) {
    auto children = Children(xml_.Get());
    // The first child of the iq is taken as the query. An empty answer adds no services but still
    // reaches onResult.
    if (Count(children.Get()) > 0) {
      auto query = Item(children.Get(), 0);
      BStr agentName(u"agent"), anyNS;
      ComPtr<IXMLElementList> agents;
      Check(Children(query.Get())->GetElementsByName(agentName.Get(), anyNS.Get(), agents.Out()));
      auto server = ReadRef(link_->stanzer->AsStanzer(), &IStanzer::get_Server);
      auto services = ReadRef(server.Get(), &IJabberObject::get_Children);
      static constexpr std::array<std::pair<std::u16string_view, const char16_t*>, 3> kFeatures = {{
          {u"register", XMLNS_REGISTER},
          {u"search", XMLNS_SEARCH},
          {u"transport", XMLNS_GATEWAY},
      }};
      const auto count = Count(agents.Get());
      for (std::int32_t i = 0; i < count; ++i) {
        auto agent = Item(agents.Get(), i);
        auto service = kapi::Make<TJabberObject>();
        // The agent's jid attribute, name and service child texts become the object's JID, name
        // and subtype.
        service->SetJID(NewJID(Attribute(agent.Get(), u"jid")));
        service->SetName(ChildText(agent.Get(), u"name"));
        service->SetObType(otService);
        service->SetSubType(ChildText(agent.Get(), u"service"));
        auto agentChildren = Children(agent.Get());
        // Each register, search or transport child element marks the service as offering that
        // namespace, through a placeholder handler.
        for (const auto& [child, nameSpace] : kFeatures) {
          BStr key(child);
          VARIANT_BOOL has = VARIANT_FALSE;
          Check(agentChildren->HasElement(key.Get(), &has));
          if (has) service->AddNSHandler(kapi::Make<TNSHandlerDummy>(nameSpace));
        }
        Check(services->Add(service.Get()));
      }
    }
  }
  // Runs whether or not anything was read, including when the link or the connection is gone.
  if (onResult) onResult(*this);
}

TAgentsConnectStep::TAgentsConnectStep(StanzerLinkPtr link)
    : ConnectStepBase(STEP_ID_SERVICES, true), link_(std::move(link)) {}

HRESULT TAgentsConnectStep::OnExecute() {
  return kapi::Guard([&] {
    if (!link_ || !link_->stanzer) throw kapi::Error("The connection of this step no longer exists");
    auto request = kapi::Make<TJabberAgentsRequest>(link_);
    // Services are optional: an error answer still lets the login go on.
    kapi::ComPtr<TAgentsConnectStep> self(this);
    request->onResult = [self](TJabberAgentsRequest&) { self->Complete(jcsOK); };
    request->onError = [self](TJabberAgentsRequest&, std::int32_t, const std::u16string&) { self->Complete(jcsOK); };
    link_->stanzer->SendPacketInternal(request.Get());
  });
}

}  // namespace stanzer
