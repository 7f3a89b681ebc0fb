// Writes the XHTML body of an outgoing message from formatted text: "<body>", the text with
// "<br/>" between paragraphs, and for formatting `strong`, `em` and `span` elements whose style
// gives font family, size, colour and underline. Text that keeps the document's default font
// needs no span, so plain text comes out as "<body>" + text + "</body>".
#pragma once

#include <QString>

class QTextDocument;

namespace kestrum {

// The character-format property holding the text an emoticon picture stands for; a picture
// is sent as that text.
inline constexpr int kEmoticonTextProperty = 0x100101;

QString DocumentToXhtml(const QTextDocument& document);
// The same for unformatted text, line feeds as "<br/>".
QString PlainTextToXhtml(const QString& text);
// Escapes &, <, >, " and ' for element text and attribute values.
QString EscapeXml(const QString& text);

}  // namespace kestrum
