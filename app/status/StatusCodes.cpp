/*
 * Maps each status code to its presence, name key and icon by indexing one table.
 */
#include "status/StatusCodes.h"

#include "core/Localization.h"

namespace kestrum::status {

namespace {

struct CodeInfo {
  PresenceOfStatus presence;
  const char* nameKey;
  const char* iconId;
};

// Indexed by status code, so the rows must stay in the order of the constants kOffline through
// kInvisible.
constexpr CodeInfo kCodes[] = {
    {{presUnavailable, stNone}, "SUnavailable", "Kestrum.Icon.Offline"},
    {{presAvailable, stNone}, "SAvailable", "Kestrum.Icon.Online"},
    {{presAvailable, stChat}, "SFreeForChat", "Kestrum.Icon.Chat"},
    {{presAvailable, stAway}, "SAway", "Kestrum.Icon.Away"},
    {{presAvailable, stExAway}, "SExAway", "Kestrum.Icon.XA"},
    {{presAvailable, stDND}, "SDND", "Kestrum.Icon.DND"},
    {{presInvisible, stNone}, "SInvisible", "Kestrum.Icon.Invisible"},
};

// Out-of-range codes fall back to the offline row: code 9 or -1 yields presUnavailable with the
// offline name key and icon.
const CodeInfo& Info(int code) { return kCodes[code >= kOffline && code <= kInvisible ? code : kOffline]; }

}  // namespace

PresenceOfStatus PresenceFor(int code) { return Info(code).presence; }
QString NameKey(int code) { return QString::fromLatin1(Info(code).nameKey); }
QString Name(int code) { return LocalizedText(NameKey(code)); }
QString IconId(int code) { return QString::fromLatin1(Info(code).iconId); }
QString DisconnectedIconId() { return QStringLiteral("Kestrum.Icon.Error"); }

}  // namespace kestrum::status
