// Builds formatted text from the XHTML of a message. The XHTML comes from peers: it is read as
// a stream and only a small subset becomes formatting (font family, clamped size, colour,
// underline, bold, italic, line breaks and links to openable addresses); every other element
// adds nothing but its text. No markup ever reaches QTextDocument::setHtml, so no image,
// table, style sheet or external resource can be loaded. Nesting costs time in proportion to its
// depth, never more; formatting stops at a fixed depth, text never does.
#pragma once

#include <QString>

#include <cstddef>

class QTextCharFormat;
class QTextCursor;

namespace kestrum {

// Smallest and largest font sizes, in points, that a message may ask for.
inline constexpr int kMinMessageFontSize = 6;
inline constexpr int kMaxMessageFontSize = 72;

// Elements nested deeper than this add their text and line breaks but no formatting of their own.
inline constexpr std::size_t kMaxFormattingDepth = 64;

// The character format of text going on after whatever the cursor stands on: what an emoticon
// picture or a link found in the text carries is left behind.
QTextCharFormat TextFormatAfter(QTextCharFormat format);

// Inserts the message at the cursor, over the cursor's character format. Input that is not
// well-formed XML keeps what was read before the fault. Returns false on such a fault.
bool InsertXhtml(QTextCursor& cursor, const QString& xhtml);

}  // namespace kestrum
