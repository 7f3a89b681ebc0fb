// Which links may be opened, and finding addresses in text so that they become links.
#pragma once

#include <QString>
#include <QUrl>

class QTextCharFormat;
class QTextDocument;

namespace kestrum {

// A character-format property set on links found in text (as opposed to formatting the
// sender chose), so that they can be found again and are not sent as formatting.
inline constexpr int kAutoLinkProperty = 0x100100;
// Set, to the colour given, where a link got the link colour for display (the sender chose
// none): that colour is not sent as formatting and does not carry on past the link.
inline constexpr int kLinkColourProperty = 0x100102;

// Only http, https, mailto and xmpp addresses are opened; anything else stays text.
bool IsOpenableLink(const QUrl& url);
bool IsOpenableLink(const QString& text);

// Shows a link in the link colour of the application's palette, unless the text has a colour
// of its own; and takes that colour off again.
void ColourAsLink(QTextCharFormat& format);
void UncolourLink(QTextCharFormat& format);

// Marks the addresses in the blocks touched by [from, to) as links (underlined, with the address
// as target) and takes the mark off text that no longer forms an address. Text that already is
// a link from the message itself is left as it is.
void MarkLinks(QTextDocument& document, int from, int to);

}  // namespace kestrum
