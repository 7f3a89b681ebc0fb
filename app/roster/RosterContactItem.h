// A contact row's view of a roster item of the engine: name, address, status and subscription
// are read from the item whenever the row is painted, so a roster push or a presence shows at
// the next repaint without copying anything.
#pragma once

#include "Kestrum_TLB.h"
#include "contacts/ContactItem.h"
#include "kapi/ComPtr.h"

namespace kestrum {

class RosterContactItem final : public ContactItem {
 public:
  explicit RosterContactItem(kapi::ComPtr<IJabberRosterItem> item) : item_(std::move(item)) {}

  IJabberRosterItem* Item() const { return item_.Get(); }

  QString Jid() const override;
  QString BareJid() const override;
  QString Name() const override;
  QString StatusText() const override;
  QString ErrorText() const override;
  QString Subscription() const override;

 private:
  kapi::ComPtr<IJabberPresence> Presence() const;

  kapi::ComPtr<IJabberRosterItem> item_;
};

// The roster item behind a row; nil for rows of other kinds.
IJabberRosterItem* RosterItemOf(const ContactItem* item);

// Text helpers over the engine's objects; empty for a nil object.
QString JidText(IJID* jid);
QString BareText(IJID* jid);
bool HasUserPart(IJID* jid);
QString ItemJidText(IJabberRosterItem* item);

}  // namespace kestrum
