// The icon IDs the program itself asks the icon sets for. Every shipped default set must
// provide all of them (the shipped-data test holds the data to this list).
#pragma once

#include <array>
#include <string_view>

namespace kestrum {

namespace IconIds {

// Presence of contacts and of the user; the status menu.
inline constexpr std::string_view Online = "Kestrum.Icon.Online";
inline constexpr std::string_view Chat = "Kestrum.Icon.Chat";
inline constexpr std::string_view Away = "Kestrum.Icon.Away";
inline constexpr std::string_view XA = "Kestrum.Icon.XA";
inline constexpr std::string_view DND = "Kestrum.Icon.DND";
inline constexpr std::string_view Offline = "Kestrum.Icon.Offline";
inline constexpr std::string_view Invisible = "Kestrum.Icon.Invisible";
// Contact states.
inline constexpr std::string_view Pending = "Kestrum.Icon.Pending";
inline constexpr std::string_view NotInList = "Kestrum.Icon.NotInList";
inline constexpr std::string_view PresenceError = "Kestrum.Icon.PresenceError";
// The server and its services.
inline constexpr std::string_view Server = "Kestrum.Icon.Server";
inline constexpr std::string_view Services = "Kestrum.Icon.Services";
inline constexpr std::string_view ServiceOffline = "Kestrum.Icon.ServiceOffline";
// Connection progress.
inline constexpr std::string_view Authorising = "Kestrum.Icon.Authorising";
inline constexpr std::string_view Roster = "Kestrum.Icon.Roster";
inline constexpr std::string_view Error = "Kestrum.Icon.Error";
inline constexpr std::string_view Connect = "Kestrum.Icon.Connect";
inline constexpr std::string_view ConnectSSL = "Kestrum.Icon.ConnectSSL";
// Encryption state.
inline constexpr std::string_view Secure = "Kestrum.Icon.Secure";
inline constexpr std::string_view Insecure = "Kestrum.Icon.Insecure";
// Tree, history and list glyphs.
inline constexpr std::string_view GroupOpen = "groupopen";
inline constexpr std::string_view GroupClosed = "groupclosed";
inline constexpr std::string_view HistoryFrom = "historyfrom";
inline constexpr std::string_view HistoryTo = "historyto";
inline constexpr std::string_view ListUp = "listup";
inline constexpr std::string_view ListDown = "listdown";
inline constexpr std::string_view ServicesEntry = "el_services";

// An event's icon is the icon whose ID is its type ID.
inline constexpr std::array EventTypeIds{
    std::string_view("Kestrum.Message"),    std::string_view("Kestrum.ChatMsg"),
    std::string_view("Kestrum.SysMessage"), std::string_view("Kestrum.SubApproved"),
    std::string_view("Kestrum.SubDenied"),  std::string_view("Kestrum.FileTrans"),
    std::string_view("Kestrum.Headline"),   std::string_view("Kestrum.AuthRequest"),
    std::string_view("Kestrum.SMS"),        std::string_view("Kestrum.App.Exception")};

inline constexpr std::array ProgramIds{
    Online,      Chat,        Away,          XA,         DND,      Offline,        Invisible,
    Pending,     NotInList,   PresenceError, Server,     Services, ServiceOffline, Authorising,
    Roster,      Error,       Connect,       ConnectSSL, Secure,   Insecure,       GroupOpen,
    GroupClosed, HistoryFrom, HistoryTo,     ListUp,     ListDown, ServicesEntry};

// Service types (the type a server gives a service) the shipped set has a picture for.
inline constexpr std::array CommonServiceTypes{
    std::string_view("icq"),  std::string_view("aim"),        std::string_view("msn"), std::string_view("yahoo"),
    std::string_view("irc"),  std::string_view("sms"),        std::string_view("jud"), std::string_view("conference"),
    std::string_view("smtp"), std::string_view("x-gadugadu"), std::string_view("rss"), std::string_view("weather")};

}  // namespace IconIds

}  // namespace kestrum
