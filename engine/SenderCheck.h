// Who may speak for whom: an answer counts only from the entity that was asked, and only the
// server may change the roster. Without these checks any contact could forge the answer to
// a pending request or rewrite the contact list.
#pragma once

#include <string>

#include "Kestrum_TLB.h"

namespace stanzer {

// The account's own addresses, folded as addresses are compared; all empty when the account
// has no valid address.
struct AccountAddresses {
  std::u16string bare, full, domain;
};
AccountAddresses AccountAddressesOf(IJID* account);

// No sender at all, the account's bare or full address, or its domain: what the server
// speaks as.
bool IsFromServer(IJID* from, const AccountAddresses& account);
// No sender, or the account's bare address (RFC 6121, 2.1.6).
bool IsRosterPushSender(IJID* from, const AccountAddresses& account);
// The answer to a request sent to requestTo comes from there; a request without an addressee,
// or to the account's bare address, is answered by the server.
bool IsAnswerSender(IJID* requestTo, IJID* from, const AccountAddresses& account);

}  // namespace stanzer
