// The user's status codes and what each means: the presence it sends, its name and its picture.
#pragma once

#include <QString>

#include "Kestrum_TLB.h"

namespace kestrum::status {

constexpr int kOffline = 0;
constexpr int kAvailable = 1;
constexpr int kFreeForChat = 2;
constexpr int kAway = 3;
constexpr int kExtendedAway = 4;
constexpr int kDoNotDisturb = 5;
constexpr int kInvisible = 6;

struct PresenceOfStatus {
  JabberPresenceType type;
  JabberShowType show;
};

PresenceOfStatus PresenceFor(int code);
// The language key of the status name ("SAway").
QString NameKey(int code);
// The localised status name.
QString Name(int code);
// The status picture ("Kestrum.Icon.Away"); offline for codes out of range.
QString IconId(int code);
// The picture of a connection lost by error.
QString DisconnectedIconId();

}  // namespace kestrum::status
