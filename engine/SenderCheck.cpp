#include "SenderCheck.h"

#include <QString>

#include "Interop.h"
#include "kapi/XmlEscape.h"

namespace stanzer {

namespace {

std::u16string CaseFolded(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toStdU16String();
}

// An address as servers match it: local part and domain without case (servers store them
// case-mapped, so "Jürgen" logs in as "jürgen"), the resource as it is. Text that is no
// address keeps its text, so it can never fold to an empty sender or to one of ours.
std::u16string Folded(IJID* jid) {
  if (!jid) return {};
  if (!FromVariantBool(ReadValue(jid, &IJID::Validate))) return JIDText(jid);
  auto folded = CaseFolded(kapi::XMLUnescape(Read(jid, &IJID::get_Base)));
  if (auto resource = Read(jid, &IJID::get_Resource); !resource.empty()) folded += u"/" + kapi::XMLUnescape(resource);
  return folded;
}

}  // namespace

AccountAddresses AccountAddressesOf(IJID* account) {
  if (!account || !FromVariantBool(ReadValue(account, &IJID::Validate))) return {};
  return {CaseFolded(kapi::XMLUnescape(Read(account, &IJID::get_Base))), Folded(account),
          CaseFolded(kapi::XMLUnescape(Read(account, &IJID::get_Server)))};
}

bool IsFromServer(IJID* from, const AccountAddresses& account) {
  const auto sender = Folded(from);
  if (sender.empty()) return true;
  if (account.bare.empty()) return false;
  return sender == account.bare || sender == account.full || sender == account.domain;
}

bool IsRosterPushSender(IJID* from, const AccountAddresses& account) {
  const auto sender = Folded(from);
  return sender.empty() || (!account.bare.empty() && sender == account.bare);
}

bool IsAnswerSender(IJID* requestTo, IJID* from, const AccountAddresses& account) {
  const auto addressee = Folded(requestTo);
  // The server speaks for itself and for our account, with or without a from.
  if (addressee.empty() || (!account.bare.empty() && (addressee == account.bare || addressee == account.domain)))
    return IsFromServer(from, account);
  return Folded(from) == addressee;
}

}  // namespace stanzer
