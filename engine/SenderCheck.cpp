#include "SenderCheck.h"

#include "Escape.h"
#include "Interop.h"
#include "JID.h"

namespace stanzer {

namespace {

// The whole address as the comparison of addresses sees it. Text that is no address keeps
// its text, so it can never fold to an empty sender or to one of ours.
std::u16string Folded(IJID* jid) { return AsciiUpper(JIDText(jid)); }

}  // namespace

AccountAddresses AccountAddressesOf(IJID* account) {
  if (!account || !FromVariantBool(ReadValue(account, &IJID::Validate))) return {};
  return {AsciiUpper(XMLUnescape(Read(account, &IJID::get_Base))), Folded(account),
          AsciiUpper(XMLUnescape(Read(account, &IJID::get_Server)))};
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
  if (addressee.empty() || (!account.bare.empty() && addressee == account.bare)) return IsFromServer(from, account);
  return Folded(from) == addressee;
}

}  // namespace stanzer
