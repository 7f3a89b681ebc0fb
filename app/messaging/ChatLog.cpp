#include "messaging/ChatLog.h"

#include <QFontDatabase>
#include <QLocale>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "messaging/TExRichEdit.h"

namespace kestrum {

namespace {

QTextCursor EndOf(QTextDocument* document) {
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  return cursor;
}

// The header's face: the desktop's general font at a fixed size, whatever the message uses.
QTextCharFormat HeaderFormat(const QColor& colour) {
  QTextCharFormat format;
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(ChatLog::kHeaderPointSize);
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  format.setFont(font);
  format.setForeground(colour);
  return format;
}

// Message text starts black in the log's own font.
QTextCharFormat BodyFormat() {
  QTextCharFormat format;
  format.setForeground(QColor(Qt::black));
  return format;
}

}  // namespace

QString ChatLog::TimeStamp(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  return QStringLiteral(" [") + locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
         locale.toString(when.time(), QLocale::LongFormat) + u']';
}

void ChatLog::StartEntry() {
  QTextCursor cursor = EndOf(edit_.document());
  if (!cursor.block().text().isEmpty()) cursor.insertBlock(QTextBlockFormat(), BodyFormat());
}

void ChatLog::Header(const QString& name, const QColor& colour, const QDateTime& when) {
  StartEntry();
  QTextCursor cursor = EndOf(edit_.document());
  cursor.insertText(name, HeaderFormat(colour));
  cursor.insertText(TimeStamp(when), HeaderFormat(kTimeStampColour));
  // The message's block starts black: the reader and plain text take the format at the cursor.
  cursor.insertBlock(QTextBlockFormat(), BodyFormat());
}

void ChatLog::Message(const QString& plainText, const QString& xhtml) {
  if (xhtml.isEmpty() || !edit_.AppendXhtml(xhtml)) {
    if (!xhtml.isEmpty()) {
      // What the reader kept before the fault goes; the plain body is shown whole instead.
      QTextCursor cursor = EndOf(edit_.document());
      cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
    edit_.AppendPlainText(plainText);
  }
  EndWithLineBreak();
}

void ChatLog::EndWithLineBreak() {
  QTextCursor cursor = EndOf(edit_.document());
  if (!cursor.block().text().isEmpty()) cursor.insertBlock(QTextBlockFormat(), BodyFormat());
  ScrollToEnd();
}

void ChatLog::ScrollToEnd() {
  QScrollBar* bar = edit_.verticalScrollBar();
  bar->setValue(bar->maximum());
}

void ChatLog::AppendOutgoing(const QString& nickname, const QDateTime& when, const QString& plainText,
                             const QString& xhtml) {
  Header(nickname, kOwnNameColour, when);
  Message(plainText, xhtml);
}

void ChatLog::AppendIncoming(const QString& name, const QDateTime& when, const QString& body, const QString& xhtml) {
  Header(name, kContactNameColour, when);
  Message(body, xhtml);
}

void ChatLog::AppendStatus(const QString& text, const QColor& colour) {
  StartEntry();
  QTextCharFormat format = BodyFormat();
  format.setForeground(colour);
  QTextCursor cursor = EndOf(edit_.document());
  // One line whatever the text holds.
  QString line = QStringLiteral("* ") + text;
  line.replace(u'\n', u' ').remove(u'\r');
  cursor.insertText(line, format);
  cursor.insertBlock(QTextBlockFormat(), BodyFormat());
  ScrollToEnd();
}

}  // namespace kestrum
