// XMPP ping (urn:xmpp:ping): answering the server's pings, and the request the keep-alive
// sends to find out whether the server is still there.
#pragma once

#include "InfoQuery.h"
#include "StanzerLink.h"

namespace stanzer {

inline constexpr char16_t XMLNS_PING[] = u"urn:xmpp:ping";

// Registered on the connection at every reset, so a ping counts as a query the client handles.
class TPingHandler : public kapi::Object<INSHandler> {
 public:
  explicit TPingHandler(StanzerLinkPtr link) : link_(std::move(link)) {}

  HRESULT get_NameSpace(BSTR* value) override;
  // A get is answered with an empty result carrying its id, addressed to its sender.
  HRESULT OnExecute(IJabberPacket* packet) override;

 private:
  StanzerLinkPtr link_;
};

// <iq type="get"><ping xmlns="urn:xmpp:ping"/></iq>; any answer, result or error, will do.
class TPingRequest : public RequestImpl<TPingRequest> {
 public:
  TPingRequest() {
    nameSpace_ = XMLNS_PING;
    queryTagName_ = u"ping";
  }
};

}  // namespace stanzer
