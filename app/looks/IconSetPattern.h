// JID patterns that assign an icon set to contacts or services. A pattern is searched anywhere
// in a bare JID, ignoring case. "*" is any run, "?" any one character, "[a-z@]" one of a set,
// "\x" and "\"text\"" are literal, "(a|b)" groups alternatives, "{n}" / "{n,m}" repeat the
// item before, "%d" "%a" "%w" "%s" are digit, letter, letter-or-digit and blank. Anything else
// the pattern language reserves ("@", "&", "!", other "%" classes) is not supported here, and
// a pattern using it, like a pattern with a syntax error, matches nothing.
#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace kestrum {

class TJIDPattern {
 public:
  explicit TJIDPattern(const QString& pattern);

  bool IsValid() const { return regex_.has_value(); }
  // Searches the pattern in the bare text of the JID (any resource is cut off first).
  bool Matches(const QString& jid) const;

  // The pattern the contact menu stores for a contact: the bare JID with every character the
  // pattern language reserves written literally, and a leading "*" for a JID without a user
  // part, so that a service's set also applies to every JID containing the service's name.
  static QString ForJID(const QString& bareJid);
  // A JID's text without its resource.
  static QString BareText(const QString& jid);

 private:
  std::optional<QRegularExpression> regex_;
};

}  // namespace kestrum
