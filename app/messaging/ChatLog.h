// The running conversation of a chat window: each entry on a new line, a header with who wrote
// it and when (our nickname red, the contact's name blue, the time stamp grey), then the message;
// status lines teal, starting with "* ". The log always ends with a line break, so a message
// that already ends with one is not followed by an empty line. Peer XHTML goes only through the
// safe reader of the rich text control.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

namespace kestrum {

class TExRichEdit;

class ChatLog {
 public:
  static inline const QColor kOwnNameColour{0xFF, 0x00, 0x00};
  static inline const QColor kContactNameColour{0x00, 0x00, 0xFF};
  static inline const QColor kTimeStampColour{0x80, 0x80, 0x80};
  static inline const QColor kStatusColour{0x00, 0x80, 0x80};
  static constexpr int kHeaderPointSize = 10;

  explicit ChatLog(TExRichEdit& edit) : edit_(edit) {}

  // What we sent: xhtml as the entry wrote it, or plainText when it is empty.
  void AppendOutgoing(const QString& nickname, const QDateTime& when, const QString& plainText, const QString& xhtml);
  // What the contact sent: xhtml through the safe reader, or the plain body when it is empty.
  void AppendIncoming(const QString& name, const QDateTime& when, const QString& body, const QString& xhtml);
  void AppendStatus(const QString& text, const QColor& colour = kStatusColour);

  // " [" short date, long time "]" in the system's formats.
  static QString TimeStamp(const QDateTime& when);

  TExRichEdit& Edit() const { return edit_; }

 private:
  void StartEntry();
  void Header(const QString& name, const QColor& colour, const QDateTime& when);
  void Message(const QString& plainText, const QString& xhtml);
  void EndWithLineBreak();
  void ScrollToEnd();

  TExRichEdit& edit_;
};

}  // namespace kestrum
