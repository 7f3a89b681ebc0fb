// In-band registration (jabber:iq:register): a set with the user name and password creates
// the account on the server it is sent to.
#pragma once

#include "accounts/InfoQuery.h"

namespace kestrum {

class TRegisterRequest final : public TInfoQuery {
 public:
  TRegisterRequest();

  QString Username;
  QString Password;
  QString Email;
  // Read from a result: the server's instructions and whether the account exists already.
  QString Instructions;
  bool Registered = false;

 protected:
  void BuildQuery(IXMLElement* query) override;
  void ReadQuery(IXMLElement* query) override;
};

}  // namespace kestrum
