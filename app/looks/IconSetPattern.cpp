/*
 * Compiles icon-set JID patterns into case-insensitive regular expressions, and builds such
 * patterns from a bare JID. PatternCompiler reads the pattern once by recursive descent, as an
 * alternation of sequences of atoms, and throws on any syntax error. TJIDPattern catches the error
 * and keeps no expression, so that pattern never matches. Matching uses only the text before the
 * first slash.
 */
#include "looks/IconSetPattern.h"

namespace kestrum {

namespace {

QString EscapeChar(QChar c) {
  // Letters, digits and surrogate halves pass through, and anything else becomes a code point
  // escape. So "." turns into "\x{2e}" and stays literal.
  return c.isLetterOrNumber() || c.isSurrogate() ? QString(c) : QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
}

// Recursive descent from the pattern into a regular expression; any error throws.
class PatternCompiler {
 public:
  explicit PatternCompiler(const QString& pattern) : p_(pattern) {}

  QString Compile() {
    QString out = Alternation();
    if (pos_ != p_.size()) throw Error();  // an unmatched ")"
    return out;
  }

 private:
  struct Error {};

  bool AtEnd() const { return pos_ >= p_.size(); }
  QChar Peek() const { return p_[pos_]; }

  QString Alternation() {
    QString out = Sequence();
    while (!AtEnd() && Peek() == QLatin1Char('|')) {
      ++pos_;
      out += QLatin1Char('|') + Sequence();
    }
    return out;
  }

  QString Sequence() {
    QString out;
    while (!AtEnd() && Peek() != QLatin1Char('|') && Peek() != QLatin1Char(')')) {
      QString atom = Atom();
      // A repeat binds only to the atom just before it: "ab{2}" becomes "a(?:b){2}". A second
      // count, as in "a{2}{3}", reaches Atom and throws.
      if (!AtEnd() && Peek() == QLatin1Char('{')) atom = QStringLiteral("(?:%1)%2").arg(atom, Repeat());
      out += atom;
    }
    return out;
  }

  QString Atom() {
    const QChar c = p_[pos_++];
    switch (c.unicode()) {
      case '*':
        // Because DotMatchesEverythingOption is set, "*" and "?" also match line breaks.
        return QStringLiteral(".*");
      case '?':
        return QStringLiteral(".");
      case '[':
        return Class();
      case '\\':
        if (AtEnd()) throw Error();
        return EscapeChar(p_[pos_++]);
      case '"': {
        QString out;
        while (!AtEnd() && Peek() != QLatin1Char('"')) out += EscapeChar(p_[pos_++]);
        if (AtEnd()) throw Error();
        ++pos_;
        return QStringLiteral("(?:%1)").arg(out);
      }
      case '(': {
        QString inner = Alternation();
        if (AtEnd() || Peek() != QLatin1Char(')')) throw Error();
        ++pos_;
        return QStringLiteral("(?:%1)").arg(inner);
      }
      case '%':
        return CharClassLetter();
      case '{':  // a repeat count with nothing to repeat
      case '}':
      // "@", "&" and "!" are refused outside classes and quotes, which is why ForJID brackets
      // them.
      case '@':
      case '&':
      case '!':
        throw Error();
      default:
        return EscapeChar(c);
    }
  }

  QString CharClassLetter() {
    if (AtEnd()) throw Error();
    // The class letter is read ignoring case, so "%D" equals "%d".
    switch (p_[pos_++].toLower().unicode()) {
      case 'd':
        return QStringLiteral("[0-9]");
      case 'a':
        return QStringLiteral("\\p{L}");
      case 'w':
        return QStringLiteral("[\\p{L}0-9]");
      case 's':
        return QStringLiteral("\\s");
      default:
        throw Error();
    }
  }

  QString Class() {
    QString out = QStringLiteral("[");
    bool any = false;
    while (!AtEnd() && Peek() != QLatin1Char(']')) {
      QChar first = p_[pos_++];
      if (first == QLatin1Char('\\')) {
        if (AtEnd()) throw Error();
        first = p_[pos_++];
      }
      // A "-" just before "]" is a literal, not a range. So "[a-]" holds "a" and "-", "[a-c]"
      // becomes a range, and "[c-a]" throws.
      if (pos_ + 1 < p_.size() && Peek() == QLatin1Char('-') && p_[pos_ + 1] != QLatin1Char(']')) {
        const QChar last = p_[pos_ + 1];
        pos_ += 2;
        if (last < first) throw Error();
        out += EscapeChar(first) + QLatin1Char('-') + EscapeChar(last);
      } else {
        out += EscapeChar(first);
      }
      any = true;
    }
    // An unclosed class and an empty "[]" both throw.
    if (AtEnd() || !any) throw Error();
    ++pos_;
    return out + QLatin1Char(']');
  }

  QString Repeat() {
    ++pos_;  // "{"
    const qsizetype close = p_.indexOf(QLatin1Char('}'), pos_);
    if (close < 0) throw Error();
    const QString body = p_.mid(pos_, close - pos_);
    pos_ = close + 1;
    const QStringList bounds = body.split(QLatin1Char(','));
    if (bounds.size() > 2) throw Error();
    bool ok = false;
    // "{2}", "{2,}" and "{2,5}" are accepted, while "{}", "{-1}", "{5,2}" and "{1,2,3}" throw.
    const int low = bounds[0].toInt(&ok);
    if (!ok || low < 0) throw Error();
    if (bounds.size() == 1) return QStringLiteral("{%1}").arg(low);
    if (bounds[1].isEmpty()) return QStringLiteral("{%1,}").arg(low);
    const int high = bounds[1].toInt(&ok);
    if (!ok || high < low) throw Error();
    return QStringLiteral("{%1,%2}").arg(low).arg(high);
  }

  const QString& p_;
  qsizetype pos_ = 0;
};

}  // namespace

TJIDPattern::TJIDPattern(const QString& pattern) {
  try {
    QRegularExpression regex(PatternCompiler(pattern).Compile(), QRegularExpression::CaseInsensitiveOption |
                                                                     QRegularExpression::DotMatchesEverythingOption);
    // QRegularExpression may still reject the generated text. regex_ then stays empty, as it does
    // for a syntax error.
    if (regex.isValid()) regex_ = std::move(regex);
  } catch (...) {
    // A pattern that does not compile matches nothing.
  }
}

bool TJIDPattern::Matches(const QString& jid) const { return regex_ && regex_->match(BareText(jid)).hasMatch(); }

QString TJIDPattern::BareText(const QString& jid) {
  const qsizetype slash = jid.indexOf(QLatin1Char('/'));
  // "user@host/desk" is matched as "user@host".
  return slash < 0 ? jid : jid.left(slash);
}

QString TJIDPattern::ForJID(const QString& bareJid) {
  static const QString reserved = QStringLiteral("*?[]\\\"(){}|&!@%");
  QString pattern;
  // A JID without "@" gets a leading "*", so "example.org" becomes "*example.org". Brackets and
  // backslash are escaped with "\", and other reserved characters are bracketed, so "a@b" becomes
  // "a[@]b".
  if (!bareJid.contains(QLatin1Char('@'))) pattern = QStringLiteral("*");
  for (const QChar c : bareJid) {
    if (!reserved.contains(c))
      pattern += c;
    else if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\\'))
      pattern += QLatin1Char('\\') + c;
    else
      pattern += QLatin1Char('[') + c + QLatin1Char(']');
  }
  return pattern;
}

}  // namespace kestrum
