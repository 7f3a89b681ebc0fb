/*
 * Decides which URLs may be opened, and marks addresses in a document as links. MarkLinks hands
 * each touched block to MarkBlock. MarkBlock strips that block's earlier automatic marks, matches
 * the address pattern, trims trailing punctuation, and skips anything overlapping a sender's link.
 * It then merges anchor, underline and kAutoLinkProperty, and colours only the uncoloured parts.
 * Colour added this way is recorded under kLinkColourProperty, so UncolourLink can remove exactly
 * that colour.
 */
#include "messaging/LinkRules.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrum {

bool IsOpenableLink(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  // http and https need a host, so "http:foo" stays text. mailto and xmpp need a path, as "a@b" in
  // "mailto:a@b".
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
  if (scheme == QLatin1String("mailto") || scheme == QLatin1String("xmpp")) return !url.path().isEmpty();
  return false;
}

bool IsOpenableLink(const QString& text) {
  // A single character is never taken for a link, whatever it parses as.
  return text.size() > 1 && IsOpenableLink(QUrl(text, QUrl::StrictMode));
}

void ColourAsLink(QTextCharFormat& format) {
  // An existing foreground is kept, so a sender's colour wins. The colour set here is recorded so
  // it can be recognised later.
  if (format.hasProperty(QTextFormat::ForegroundBrush)) return;
  const QColor colour = QGuiApplication::palette().color(QPalette::Link);
  format.setForeground(colour);
  format.setProperty(kLinkColourProperty, colour);
}

void UncolourLink(QTextCharFormat& format) {
  if (!format.hasProperty(kLinkColourProperty)) return;
  // A colour given since (by a span inside the link, or the user) is not ours to take off.
  const bool ours = format.foreground().style() == Qt::SolidPattern &&
                    format.foreground().color() == format.colorProperty(kLinkColourProperty);
  format.clearProperty(kLinkColourProperty);
  if (ours) format.clearForeground();
}

namespace {

const QRegularExpression& AddressPattern() {
  // Built once. A match stops at whitespace, angle brackets, double quotes, the object replacement
  // character that an inline image occupies, and the line separator. The scheme prefix matches in
  // any case.
  static const QRegularExpression pattern(
      QStringLiteral(R"((?:https?://|mailto:|xmpp:)[^\s<>"\x{FFFC}\x{2028}]+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

// Trailing punctuation usually ends the sentence, not the address.
int TrimmedLength(const QString& match) {
  int length = static_cast<int>(match.size());
  while (length > 0 && QStringLiteral(".,;:!?)]}'").contains(match[length - 1])) --length;
  return length;
}

// The link colour goes only where the text has no colour of its own, fragment by fragment.
void ColourFragments(QTextDocument& document, int from, int to) {
  // The ranges are gathered before any change, because merging formats splits fragments while they
  // are being walked. Each range is clipped to [from, to).
  std::vector<std::pair<int, int>> plain;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = std::max(from, fragment.position());
      const int end = std::min(to, fragment.position() + fragment.length());
      if (start < end && !fragment.charFormat().hasProperty(QTextFormat::ForegroundBrush))
        plain.emplace_back(start, end);
    }
  QTextCursor cursor(&document);
  for (const auto& [start, end] : plain) {
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat colour;
    ColourAsLink(colour);
    cursor.mergeCharFormat(colour);
  }
}

void MarkBlock(QTextDocument& document, const QTextBlock& block) {
  QTextCursor cursor(&document);
  // Off first: the marks of addresses that were edited away. Collected before any change, as a
  // change of format reshapes the fragments being walked.
  std::vector<std::pair<int, int>> marked;
  // A fragment has one format, so the format read with the cursor at its end describes all of it.
  for (auto it = block.begin(); !it.atEnd(); ++it)
    if (it.fragment().isValid() && it.fragment().charFormat().hasProperty(kAutoLinkProperty))
      marked.emplace_back(it.fragment().position(), it.fragment().position() + it.fragment().length());
  for (const auto& [start, end] : marked) {
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat current = cursor.charFormat();
    current.clearProperty(kAutoLinkProperty);
    current.clearProperty(QTextFormat::AnchorHref);
    current.clearProperty(QTextFormat::IsAnchor);
    current.clearProperty(QTextFormat::TextUnderlineStyle);
    current.clearProperty(QTextFormat::FontUnderline);
    UncolourLink(current);
    // setCharFormat writes the cleaned copy over the whole fragment instead of merging, so the
    // cleared properties really go.
    cursor.setCharFormat(current);
  }
  const QString text = block.text();
  auto matches = AddressPattern().globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const int length = TrimmedLength(match.captured());
    const QString address = match.captured().left(length);
    if (!IsOpenableLink(address)) continue;
    // Match positions are relative to the block's text, so the block's position is added to place
    // them in the document.
    const int start = block.position() + static_cast<int>(match.capturedStart());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // A link the sender made stays the sender's.
    bool senderLink = false;
    // Each position from start + 1 to start + length reads the format of one character of the
    // address. A single anchor without the automatic mark leaves the whole address alone.
    for (int at = start + 1; at <= start + length && !senderLink; ++at) {
      QTextCursor probe(&document);
      probe.setPosition(at);
      const QTextCharFormat format = probe.charFormat();
      senderLink = format.isAnchor() && !format.hasProperty(kAutoLinkProperty);
    }
    if (senderLink) continue;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(address);
    link.setFontUnderline(true);
    link.setProperty(kAutoLinkProperty, true);
    cursor.mergeCharFormat(link);
    // Colour comes after the link format is merged, and goes only on fragments without a colour of
    // their own.
    ColourFragments(document, start, start + length);
  }
}

}  // namespace

void MarkLinks(QTextDocument& document, int from, int to) {
  QTextBlock block = document.findBlock(from);
  // A block starting exactly at to is included as well, and every block is re-marked whole, not
  // just the part inside the range.
  while (block.isValid() && block.position() <= to) {
    MarkBlock(document, block);
    block = block.next();
  }
}

}  // namespace kestrum
