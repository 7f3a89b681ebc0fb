/*
 * Reads a roster item's fields through the engine's getters on every call and converts the
 * engine's UTF-16 strings to Qt strings. The free helpers return empty text or false for a nil
 * object instead of calling into it. RosterItemOf recovers the engine item only from rows of this
 * class, via dynamic_cast. Status and error text come back empty when the item has no presence
 * object.
 */
#include "roster/RosterContactItem.h"

#include "kapi/Properties.h"

namespace kestrum {

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

QString JidText(IJID* jid) { return jid ? Q(kapi::Read(jid, &IJID::ToString)) : QString(); }

QString BareText(IJID* jid) { return jid ? Q(kapi::Read(jid, &IJID::get_Base)) : QString(); }

// False both for a nil address and for one whose user part is empty.
bool HasUserPart(IJID* jid) { return jid && !kapi::Read(jid, &IJID::get_Username).empty(); }

QString ItemJidText(IJabberRosterItem* item) {
  if (!item) return {};
  // The address sits on the object base of the roster item, so the item is cast up before the
  // getter is read.
  return JidText(kapi::ReadRef(static_cast<IJabberObject*>(item), &IJabberObject::get_JID).Get());
}

IJabberRosterItem* RosterItemOf(const ContactItem* item) {
  const auto* roster = dynamic_cast<const RosterContactItem*>(item);
  return roster ? roster->Item() : nullptr;
}

kapi::ComPtr<IJabberPresence> RosterContactItem::Presence() const {
  return kapi::ReadRef(item_.Get(), &IJabberRosterItem::get_Presence);
}

QString RosterContactItem::Jid() const { return ItemJidText(item_.Get()); }

QString RosterContactItem::BareJid() const {
  return BareText(kapi::ReadRef(static_cast<IJabberObject*>(item_.Get()), &IJabberObject::get_JID).Get());
}

QString RosterContactItem::Name() const { return Q(kapi::Read(item_.Get(), &IJabberObject::get_Name)); }

QString RosterContactItem::StatusText() const {
  const auto presence = Presence();
  return presence ? Q(kapi::Read(presence.Get(), &IJabberPresence::get_Status)) : QString();
}

QString RosterContactItem::ErrorText() const {
  const auto presence = Presence();
  return presence ? Q(kapi::Read(presence.Get(), &IJabberPresence::get_ErrorMessage)) : QString();
}

QString RosterContactItem::Subscription() const {
  // Any other value, none and removal included, reads as None.
  switch (kapi::ReadValue(item_.Get(), &IJabberRosterItem::get_Subscription)) {
    case subFrom:
      return QStringLiteral("From");
    case subTo:
      return QStringLiteral("To");
    case subBoth:
      return QStringLiteral("Both");
    default:
      return QStringLiteral("None");
  }
}

}  // namespace kestrum
