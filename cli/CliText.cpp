#include "CliText.h"

namespace cli {

std::string EscapeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FormatLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  bool first = true;
  for (auto field : fields) {
    if (!first) line += '\t';
    first = false;
    line += EscapeField(field);
  }
  line += '\n';
  return line;
}

std::string StatusName(JCStatus status) {
  switch (status) {
    case jcsOK:
      return "jcsOK";
    case jcsAuthBadUsername:
      return "jcsAuthBadUsername";
    case jcsAuthBadPassword:
      return "jcsAuthBadPassword";
    case jcsAuthNotSupported:
      return "jcsAuthNotSupported";
    case jcsAuthNoMethods:
      return "jcsAuthNoMethods";
    case jcsCommHostNotFound:
      return "jcsCommHostNotFound";
    case jcsCommConnectionResetByPeer:
      return "jcsCommConnectionResetByPeer";
    case jcsCommError:
      return "jcsCommError";
    case jcsCommStreamError:
      return "jcsCommStreamError";
  }
  return std::to_string(static_cast<int>(status));
}

std::string PresenceTypeWord(JabberPresenceType type) {
  switch (type) {
    case presUnavailable:
      return "unavailable";
    case presAvailable:
      return "available";
    case presInvisible:
      return "invisible";
    case presSubscribe:
      return "subscribe";
    case presUnsubscribe:
      return "unsubscribe";
    case presSubscribed:
      return "subscribed";
    case presUnsubscribed:
      return "unsubscribed";
    case presError:
      return "error";
  }
  return std::to_string(static_cast<int>(type));
}

std::string ShowWord(JabberShowType show) {
  switch (show) {
    case stNone:
      return "none";
    case stChat:
      return "chat";
    case stAway:
      return "away";
    case stExAway:
      return "xa";
    case stDND:
      return "dnd";
  }
  return std::to_string(static_cast<int>(show));
}

std::string SubscriptionWord(JabberSubscriptionType subscription) {
  switch (subscription) {
    case subNone:
      return "none";
    case subFrom:
      return "from";
    case subTo:
      return "to";
    case subBoth:
      return "both";
    case subRemove:
      return "remove";
  }
  return std::to_string(static_cast<int>(subscription));
}

std::string MessageTypeWord(JabberMessageType type) {
  switch (type) {
    case mtNormal:
      return "normal";
    case mtChat:
      return "chat";
    case mtGroupChat:
      return "groupchat";
    case mtHeadline:
      return "headline";
  }
  return std::to_string(static_cast<int>(type));
}

std::string PacketTypeWord(JabberPacketType type) {
  switch (type) {
    case pktGet:
      return "get";
    case pktSet:
      return "set";
    case pktResult:
      return "result";
    case pktError:
      return "error";
  }
  return std::to_string(static_cast<int>(type));
}

std::optional<PresenceChoice> ParseShow(std::string_view word) {
  if (word == "available") return PresenceChoice{presAvailable, stNone};
  if (word == "chat") return PresenceChoice{presAvailable, stChat};
  if (word == "away") return PresenceChoice{presAvailable, stAway};
  if (word == "xa") return PresenceChoice{presAvailable, stExAway};
  if (word == "dnd") return PresenceChoice{presAvailable, stDND};
  if (word == "invisible") return PresenceChoice{presInvisible, stNone};
  if (word == "unavailable") return PresenceChoice{presUnavailable, stNone};
  return std::nullopt;
}

}  // namespace cli
