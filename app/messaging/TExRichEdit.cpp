/*
 * Wraps QTextEdit so that content goes in through InsertXhtml and out through DocumentToXhtml, and
 * so that every appended or typed range is scanned for links, and for emoticons when a scheme is
 * set. The marking_ flag is shared by all edit paths: it is raised while the control changes the
 * document itself, so ContentsChanged ignores the contentsChange signals those edits produce.
 * Mouse tracking, press and release together turn a left click on an openable link into
 * linkActivated.
 */
#include "messaging/TExRichEdit.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "looks/Emoticon.h"
#include "messaging/EmoticonText.h"
#include "messaging/LinkRules.h"
#include "messaging/XhtmlReader.h"
#include "messaging/XhtmlWriter.h"

namespace kestrum {

TExRichEdit::TExRichEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);  // pasted or dropped markup arrives as its text
  // Tracking lets mouseMoveEvent switch the pointer over links with no button held.
  viewport()->setMouseTracking(true);
  connect(document(), &QTextDocument::contentsChange, this, &TExRichEdit::ContentsChanged);
}

QString TExRichEdit::Xhtml() const { return DocumentToXhtml(*document()); }

bool TExRichEdit::SetXhtml(const QString& xhtml) {
  clear();
  return AppendXhtml(xhtml);
}

bool TExRichEdit::AppendXhtml(const QString& xhtml) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // from marks the start of the appended range that Decorate scans afterwards.
  const int from = cursor.position();
  bool ok = false;
  {
    // Raised only for the insertion, so ContentsChanged skips each piece and Decorate marks the
    // whole new range once.
    QScopedValueRollback guard(marking_, true);
    ok = InsertXhtml(cursor, xhtml);
  }
  Decorate(from, cursor.position());
  return ok;
}

void TExRichEdit::AppendPlainText(const QString& text) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  const int from = cursor.position();
  // Taken before inserting, from the document's end, so the new text does not continue an emoticon
  // picture's or link's format.
  const QTextCharFormat format = TextFormatAfter(cursor.charFormat());
  QString lines = text;
  lines.remove(u'\r');
  // An object replacement character would stand for an embedded object, not text.
  lines.replace(QChar::ObjectReplacementCharacter, u' ');
  {
    QScopedValueRollback guard(marking_, true);
    // insertText turns line feeds into paragraphs.
    cursor.insertText(lines, format);
  }
  Decorate(from, cursor.position());
}

void TExRichEdit::SetEmoticons(const TEmoticonScheme* scheme, IEmoticonSounds* sounds) {
  scheme_ = scheme;
  sounds_ = sounds;
}

void TExRichEdit::Decorate(int from, int to) {
  QScopedValueRollback guard(marking_, true);
  QTextCursor end(document());
  end.setPosition(to);
  MarkLinks(*document(), from, end.position());
  // Without a scheme only links are marked.
  if (scheme_) ReplaceEmoticons(*document(), from, end.position(), *scheme_, sounds_);
}

void TExRichEdit::ContentsChanged(int position, int removed, int added) {
  (void)removed;
  // What the user types is looked at for addresses; formatting changes made here come back
  // through this signal and are not.
  if (marking_ || isReadOnly()) return;
  QScopedValueRollback guard(marking_, true);
  // Only the changed range is passed on; pasting five characters at position 10 passes 10 to 15.
  MarkLinks(*document(), position, position + added);
  // Typing on right after a link must not extend it.
  QTextCharFormat current = currentCharFormat();
  if (current.hasProperty(kAutoLinkProperty)) {
    current.clearProperty(kAutoLinkProperty);
    current.setAnchor(false);
    current.clearProperty(QTextFormat::AnchorHref);
    current.setFontUnderline(false);
    UncolourLink(current);
    setCurrentCharFormat(current);
  }
}

QUrl TExRichEdit::OpenableLinkAt(const QPoint& position) const {
  const QString href = anchorAt(position);
  // Anything not openable gives an empty QUrl, which the mouse handlers treat as no link.
  return IsOpenableLink(href) ? QUrl(href, QUrl::StrictMode) : QUrl();
}

void TExRichEdit::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(OpenableLinkAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                              : Qt::PointingHandCursor);
  QTextEdit::mouseMoveEvent(event);
}

void TExRichEdit::mousePressEvent(QMouseEvent* event) {
  // Remembered for left presses only; any other button clears it, so its release opens nothing.
  pressedLink_ = event->button() == Qt::LeftButton ? OpenableLinkAt(event->position().toPoint()) : QUrl();
  QTextEdit::mousePressEvent(event);
}

void TExRichEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler runs first so the selection is final before it is checked below.
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || pressedLink_.isEmpty()) return;
  const QUrl link = OpenableLinkAt(event->position().toPoint());
  // A drag that selected text is not a click; press and release must be on the same link.
  if (link == pressedLink_ && !textCursor().hasSelection()) emit linkActivated(link);
  pressedLink_.clear();
}

// The openable check comes first, so a rejected scheme returns false without the desktop handler
// being called.
bool OpenLink(const QUrl& url) { return IsOpenableLink(url) && QDesktopServices::openUrl(url); }

}  // namespace kestrum
