/*
 * Maps a vcard-temp query to and from the request's string fields. The constructor sets the
 * namespace and query tag on the inner packet. BuildQuery writes only non-empty values: name parts
 * under N, organisation under ORG, home phones as TEL elements with kind markers, and each
 * non-empty address under ADR. ReadQuery fills the fields back from a received vCard and scans
 * every child for TEL and ADR.
 */
#include "accounts/ProfileRequest.h"

#include "kapi/Properties.h"
#include "kapi/QtString.h"

#include <QStringList>

#include <array>
#include <utility>

namespace kestrum {

namespace {

// The phone kind marker names are shared by the build and read sides, so both use the same element
// names.
const QString kVoice = QStringLiteral("VOICE"), kFax = QStringLiteral("FAX"), kMsg = QStringLiteral("MSG");

// Gives an element's tag name, which the scan in ReadQuery uses to pick out TEL and ADR children.
QString ElementName(IXMLElement* element) {
  return QString::fromStdU16String(kapi::Read(element, &IXMLElement::get_Name));
}

}  // namespace

TProfileRequest::TProfileRequest(IKAPIServices* services) : TInfoQuery(services) {
  kapi::Check(put_NameSpace(kapi::ToBStr(QStringLiteral("vcard-temp")).Get()));
  kapi::Check(put_QueryTagName(kapi::ToBStr(QStringLiteral("vCard")).Get()));
}

void TProfileRequest::BuildQuery(IXMLElement* query) {
  // Only the parts that are there, so an unset given or family name adds no stray blanks.
  QStringList nameParts;
  // Example: Given "Ann", Middle empty and Family "Lee" give FN "Ann Lee". With all three empty,
  // FN is left out because AddText skips empty text.
  for (const QString* part : {&Given, &Middle, &Family})
    if (!part->isEmpty()) nameParts << *part;
  AddText(query, QStringLiteral("FN"), nameParts.join(QLatin1Char(' ')));
  // N is added only when some name part is set, so no empty N element is sent.
  if (!Family.isEmpty() || !Given.isEmpty() || !Middle.isEmpty()) {
    auto n = AddElement(query, QStringLiteral("N"));
    AddText(n.Get(), QStringLiteral("FAMILY"), Family);
    AddText(n.Get(), QStringLiteral("GIVEN"), Given);
    AddText(n.Get(), QStringLiteral("MIDDLE"), Middle);
  }
  AddText(query, QStringLiteral("NICKNAME"), Nickname);
  AddText(query, QStringLiteral("URL"), URL);
  AddText(query, QStringLiteral("PHOTO"), Photo);
  AddText(query, QStringLiteral("BDAY"), Birthday);
  AddText(query, QStringLiteral("GENDER"), Gender);
  if (!OrgName.isEmpty() || !OrgUnit.isEmpty()) {
    auto org = AddElement(query, QStringLiteral("ORG"));
    AddText(org.Get(), QStringLiteral("ORGNAME"), OrgName);
    AddText(org.Get(), QStringLiteral("ORGUNIT"), OrgUnit);
  }
  AddText(query, QStringLiteral("TITLE"), Title);
  AddText(query, QStringLiteral("ROLE"), Role);
  AddText(query, QStringLiteral("DESC"), Desc);
  AddText(query, QStringLiteral("EMAIL"), Email);
  // Each home number that is present becomes its own TEL element. The number is its text, and it
  // has two empty child markers: HOME and its kind.
  const std::array<std::pair<const QString*, QString>, 3> phones{
      {{&HomeVoice, kVoice}, {&HomeFax, kFax}, {&HomeMsg, kMsg}}};
  for (const auto& [number, kind] : phones) {
    if (number->isEmpty()) continue;
    // TEL is added directly, not through AddText, because the markers must become children of that
    // same element.
    auto children = kapi::ReadRef(query, &IXMLElement::get_Children);
    kapi::ComPtr<IXMLElement> tel;
    kapi::Check(children->AddEx(kapi::ToBStr(QStringLiteral("TEL")).Get(), kapi::ToBStr(*number).Get(), tel.Out()));
    AddElement(tel.Get(), QStringLiteral("HOME"));
    AddElement(tel.Get(), kind);
  }
  for (const auto& [address, where] :
       {std::pair{&Home, QStringLiteral("HOME")}, std::pair{&Work, QStringLiteral("WORK")}}) {
    // An address with every part empty is skipped, so no bare ADR holding only its HOME or WORK
    // marker is sent.
    if (address->ExtAdr.isEmpty() && address->Street.isEmpty() && address->Locality.isEmpty() &&
        address->Region.isEmpty() && address->PCode.isEmpty() && address->Country.isEmpty())
      continue;
    auto adr = AddElement(query, QStringLiteral("ADR"));
    AddElement(adr.Get(), where);
    AddText(adr.Get(), QStringLiteral("EXTADR"), address->ExtAdr);
    AddText(adr.Get(), QStringLiteral("STREET"), address->Street);
    AddText(adr.Get(), QStringLiteral("LOCALITY"), address->Locality);
    AddText(adr.Get(), QStringLiteral("REGION"), address->Region);
    AddText(adr.Get(), QStringLiteral("PCODE"), address->PCode);
    AddText(adr.Get(), QStringLiteral("COUNTRY"), address->Country);
  }
}

void TProfileRequest::ReadQuery(IXMLElement* query) {
  // Fields whose element is absent become empty strings. The N and ORG parts are only overwritten
  // when their group element is present; otherwise they keep earlier values.
  FullName = ChildText(query, QStringLiteral("FN"));
  if (auto n = Child(query, QStringLiteral("N"))) {
    Family = ChildText(n.Get(), QStringLiteral("FAMILY"));
    Given = ChildText(n.Get(), QStringLiteral("GIVEN"));
    Middle = ChildText(n.Get(), QStringLiteral("MIDDLE"));
  }
  Nickname = ChildText(query, QStringLiteral("NICKNAME"));
  URL = ChildText(query, QStringLiteral("URL"));
  Photo = ChildText(query, QStringLiteral("PHOTO"));
  Birthday = ChildText(query, QStringLiteral("BDAY"));
  Gender = ChildText(query, QStringLiteral("GENDER"));
  Role = ChildText(query, QStringLiteral("ROLE"));
  Desc = ChildText(query, QStringLiteral("DESC"));
  if (auto org = Child(query, QStringLiteral("ORG"))) {
    OrgName = ChildText(org.Get(), QStringLiteral("ORGNAME"));
    OrgUnit = ChildText(org.Get(), QStringLiteral("ORGUNIT"));
  }
  Title = ChildText(query, QStringLiteral("TITLE"));
  Email = ChildText(query, QStringLiteral("EMAIL"));
  auto children = kapi::ReadRef(query, &IXMLElement::get_Children);
  const auto count = kapi::ReadValue(children.Get(), &IXMLElementList::get_Count);
  // Every child is scanned because several TEL and ADR elements can share a name, while Child
  // returns only the first.
  for (std::int32_t i = 0; i < count; ++i) {
    kapi::ComPtr<IXMLElement> child;
    kapi::Check(children->get_Items(i, child.Out()));
    const QString name = ElementName(child.Get());
    const bool home = static_cast<bool>(Child(child.Get(), QStringLiteral("HOME")));
    const bool work = static_cast<bool>(Child(child.Get(), QStringLiteral("WORK")));
    if (name == QLatin1String("TEL") && (home || work)) {
      // The number is the element's own text (the kind markers are empty children).
      const QString number = QString::fromStdU16String(kapi::Read(child.Get(), &IXMLElement::get_Text));
      // home is tested first, so an element marked both HOME and WORK is filed under home.
      QString* voice = home ? &HomeVoice : &WorkVoice;
      QString* fax = home ? &HomeFax : &WorkFax;
      QString* msg = home ? &HomeMsg : &WorkMsg;
      // One TEL can carry several kind markers, and each marked kind gets the same number. A later
      // TEL of the same kind overwrites an earlier one.
      if (Child(child.Get(), kVoice)) *voice = number;
      if (Child(child.Get(), kFax)) *fax = number;
      if (Child(child.Get(), kMsg)) *msg = number;
    } else if (name == QLatin1String("ADR") && (home || work)) {
      // A later ADR of the same kind overwrites an earlier one, and its absent parts are reset to
      // empty.
      TProfileAddress& address = home ? Home : Work;
      address.ExtAdr = ChildText(child.Get(), QStringLiteral("EXTADR"));
      address.Street = ChildText(child.Get(), QStringLiteral("STREET"));
      address.Locality = ChildText(child.Get(), QStringLiteral("LOCALITY"));
      address.Region = ChildText(child.Get(), QStringLiteral("REGION"));
      address.PCode = ChildText(child.Get(), QStringLiteral("PCODE"));
      address.Country = ChildText(child.Get(), QStringLiteral("COUNTRY"));
    }
  }
}

}  // namespace kestrum
