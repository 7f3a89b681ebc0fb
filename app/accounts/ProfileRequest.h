// A personal profile (vcard-temp): read from a result, written for a set of one's own profile.
#pragma once

#include "accounts/InfoQuery.h"

namespace kestrum {

struct TProfileAddress {
  QString ExtAdr, Street, Locality, Region, PCode, Country;
};

class TProfileRequest final : public TInfoQuery {
 public:
  explicit TProfileRequest(IKAPIServices* services = InstanceServices());

  QString FullName, Family, Given, Middle, Nickname, URL, Photo, Birthday, Gender, Role, Desc;
  QString OrgName, OrgUnit, Title, Email;
  QString HomeVoice, HomeFax, HomeMsg, WorkVoice, WorkFax, WorkMsg;
  TProfileAddress Home, Work;

 protected:
  void BuildQuery(IXMLElement* query) override;
  void ReadQuery(IXMLElement* query) override;
};

}  // namespace kestrum
