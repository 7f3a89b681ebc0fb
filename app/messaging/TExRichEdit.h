// The rich-text control of the message windows: the compose entry and the message logs.
// Peer XHTML goes in only through the safe reader; what the user wrote comes out as XHTML.
// Addresses in the text become links; clicking one that may be opened emits linkActivated.
#pragma once

#include <QTextEdit>
#include <QUrl>

namespace kestrum {

class TEmoticonScheme;
class IEmoticonSounds;

class TExRichEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit TExRichEdit(QWidget* parent = nullptr);

  // The content as the XHTML body of an outgoing message.
  QString Xhtml() const;
  // Replace the content with a message's XHTML; false when it was not well-formed (what came
  // before the fault is kept).
  bool SetXhtml(const QString& xhtml);
  // Add a message at the end, as XHTML or as plain text, with emoticons when they are on.
  bool AppendXhtml(const QString& xhtml);
  void AppendPlainText(const QString& text);

  // Emoticons for display: none (the default) leaves the text as it is. The scheme and the
  // sounds outlive the control or are unset first.
  void SetEmoticons(const TEmoticonScheme* scheme, IEmoticonSounds* sounds);

 signals:
  // A click on a link to an http, https, mailto or xmpp address.
  void linkActivated(const QUrl& url);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ContentsChanged(int position, int removed, int added);
  void Decorate(int from, int to);
  QUrl OpenableLinkAt(const QPoint& position) const;

  const TEmoticonScheme* scheme_ = nullptr;
  IEmoticonSounds* sounds_ = nullptr;
  bool marking_ = false;
  QUrl pressedLink_;
};

// Opens an openable link with the desktop's handler; false, and nothing opened, for others.
bool OpenLink(const QUrl& url);

}  // namespace kestrum
