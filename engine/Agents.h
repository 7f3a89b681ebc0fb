// The services of the server ("jabber:iq:agents"): the request and its connect step. The
// services found become child objects of the connection's server object.
#pragma once

#include "ConnectStep.h"
#include "InfoQuery.h"
#include "StanzerLink.h"

namespace stanzer {

class TJabberAgentsRequest : public RequestImpl<TJabberAgentsRequest> {
 public:
  explicit TJabberAgentsRequest(StanzerLinkPtr link);

 protected:
  void HandleResult() override;

 private:
  StanzerLinkPtr link_;
};

class TAgentsConnectStep : public ConnectStepBase {
 public:
  explicit TAgentsConnectStep(StanzerLinkPtr link);
  HRESULT OnExecute() override;

 private:
  StanzerLinkPtr link_;
};

}  // namespace stanzer
