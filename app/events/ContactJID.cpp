/*
 * Helpers for JIDs as text and as IJID objects. Contacts are compared by their bare form without
 * regard to case, and the roster is searched through the engine to find items and display names.
 */
#include "events/ContactJID.h"

#include "core/Localization.h"
#include "core/Settings.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

// Cuts at the first slash: "user@host/res" gives "user@host".
QString BareJID(const QString& jid) {
  const qsizetype slash = jid.indexOf(QLatin1Char('/'));
  return slash < 0 ? jid : jid.left(slash);
}

QString FullJID(IJID* jid) {
  if (!jid) return {};
  return QString::fromStdU16String(kapi::Read(jid, &IJID::ToString));
}

QString BareJID(IJID* jid) { return BareJID(FullJID(jid)); }

// Example: "A@x/one" and "a@X/two" are the same contact.
bool SameContact(const QString& a, const QString& b) {
  return BareJID(a).compare(BareJID(b), Qt::CaseInsensitive) == 0;
}

bool IsIgnored(const TSettings& settings, const QString& jid) {
  for (const auto& entry : settings.ignoreList)
    if (SameContact(entry.jid, jid)) return true;
  return false;
}

// Reads the engine's own JID through IJabberObject and returns its server part.
QString ServerJID(IStanzer* engine) {
  if (!engine) return {};
  auto own = kapi::ReadRef(static_cast<IJabberObject*>(engine), &IJabberObject::get_JID);
  if (!own) return {};
  return QString::fromStdU16String(kapi::Read(own.Get(), &IJID::get_Server));
}

// Creates the object by its class ID through the services object, then has it parse the text. An
// object that is not an IJID throws.
kapi::ComPtr<IJID> MakeJID(IKAPIServices* services, const QString& text) {
  kapi::ComPtr<IUnknown> object;
  const auto id = kapi::ToBStr(QStringLiteral("Kestrum.Jabber.JID"));
  kapi::Check(services->CreateInstance(id.Get(), object.Out()));
  auto jid = object.As<IJID>();
  if (!jid) throw kapi::Error("Could not create a JID");
  kapi::Write(jid.Get(), &IJID::Parse, kapi::View(text));
  return jid;
}

// No engine or an empty jid gives null without creating a JID. The lookup always uses the bare
// form.
kapi::ComPtr<IJabberRosterItem> FindRosterItem(IStanzer* engine, IKAPIServices* services, const QString& jid) {
  if (!engine || jid.isEmpty()) return nullptr;
  auto roster = kapi::ReadRef(engine, &IStanzer::get_Roster);
  if (!roster) return nullptr;
  kapi::ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Find(MakeJID(services, BareJID(jid)).Get(), item.Out()));
  return item;
}

kapi::ComPtr<IJabberRosterItem> FindOrCreateRosterItem(IStanzer* engine, IKAPIServices* services,
                                                       const QString& bareJid) {
  // A new item is marked ritTemp, with its JID and its Name both the bare text.
  if (auto item = FindRosterItem(engine, services, bareJid)) return item;
  auto roster = kapi::ReadRef(engine, &IStanzer::get_Roster);
  if (!roster) throw kapi::Error("The engine has no roster");
  kapi::ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Add(item.Out()));
  kapi::Check(item->put_ItemType(ritTemp));
  kapi::Check(item->put_JID(MakeJID(services, bareJid).Get()));
  kapi::Write(item.Get(), &IJabberRosterItem::put_Name, kapi::View(bareJid));
  return item;
}

QString DisplayName(IStanzer* engine, const QString& jid) {
  const QString bare = BareJID(jid);
  const QString server = ServerJID(engine);
  if (!server.isEmpty() && bare.compare(server, Qt::CaseInsensitive) == 0)
    return LocalizedText(QStringLiteral("SServer"));
  if (engine) {
    auto roster = kapi::ReadRef(engine, &IStanzer::get_Roster);
    const qint32 count = roster ? kapi::ReadValue(roster.Get(), &IJabberRoster::get_Count) : 0;
    for (qint32 i = 0; i < count; ++i) {
      kapi::ComPtr<IJabberRosterItem> item;
      kapi::Check(roster->get_Items(i, item.Out()));
      if (!item || kapi::ReadValue(item.Get(), &IJabberRosterItem::get_ItemType) == ritTemp) continue;
      auto itemJid = kapi::ReadRef(static_cast<IJabberObject*>(item.Get()), &IJabberObject::get_JID);
      if (SameContact(FullJID(itemJid.Get()), bare)) {
        const QString name = QString::fromStdU16String(kapi::Read(item.Get(), &IJabberRosterItem::get_Name));
        return name.isEmpty() ? jid : name;
      }
    }
  }
  return jid;
}

}  // namespace kestrum
