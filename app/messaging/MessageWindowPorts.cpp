/*
 * Resolves the contact a message window writes to: ContactFor finds or creates the roster item for
 * the bare address and takes its name, and TargetJID chooses the full address messages go to.
 */
#include "messaging/MessageWindowPorts.h"

#include "events/ContactJID.h"
#include "kapi/Properties.h"

namespace kestrum {

QString MessageContact::TargetJID() const {
  if (item)
    if (auto presence = kapi::ReadRef(item.Get(), &IJabberRosterItem::get_Presence))
      if (auto from = kapi::ReadRef(static_cast<IJabberPacket*>(presence.Get()), &IJabberPacket::get_FromJID)) {
        const QString full = FullJID(from.Get());
        // The presence sender is used only when it is the same contact, so a presence from
        // elsewhere falls back to the given, then the bare, address.
        if (!full.isEmpty() && SameContact(full, bareJid)) return full;
      }
  return givenJid.isEmpty() ? bareJid : givenJid;
}

MessageContact ContactFor(const MessageWindowPorts& ports, const QString& jid) {
  MessageContact contact;
  contact.givenJid = jid;
  contact.bareJid = BareJID(jid);
  contact.item = FindOrCreateRosterItem(ports.engine, ports.services, contact.bareJid);
  if (contact.item)
    contact.name = QString::fromStdU16String(
        kapi::Read(static_cast<IJabberObject*>(contact.item.Get()), &IJabberObject::get_Name));
  if (contact.name.isEmpty()) contact.name = contact.bareJid;
  return contact;
}

}  // namespace kestrum
