// Small helpers on contact addresses as the events see them: bare forms, comparison without the
// resource, the ignore list, the name shown for a JID and the roster item of a contact.
#pragma once

#include <QString>

#include "Kestrum_TLB.h"
#include "kapi/ComPtr.h"

namespace kestrum {

class TSettings;

// The address without its resource; the text as given when it has no "/".
QString BareJID(const QString& jid);
QString BareJID(IJID* jid);
QString FullJID(IJID* jid);
// Both name the same contact: bare forms equal, ignoring case.
bool SameContact(const QString& a, const QString& b);
bool IsIgnored(const TSettings& settings, const QString& jid);
// The server's bare JID, empty without an engine JID.
QString ServerJID(IStanzer* engine);
// "SServer" for the server, the roster name for a roster contact, else the text itself.
QString DisplayName(IStanzer* engine, const QString& jid);
// The roster item of the contact (resource ignored), or nil.
kapi::ComPtr<IJabberRosterItem> FindRosterItem(IStanzer* engine, IKAPIServices* services, const QString& jid);
// The roster item of the contact; a temporary one (ritTemp, JID and Name the bare text) when
// the roster has none.
kapi::ComPtr<IJabberRosterItem> FindOrCreateRosterItem(IStanzer* engine, IKAPIServices* services,
                                                       const QString& bareJid);
kapi::ComPtr<IJID> MakeJID(IKAPIServices* services, const QString& text);

}  // namespace kestrum
