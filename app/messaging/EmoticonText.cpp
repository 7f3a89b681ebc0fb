/*
 * Goes through the scheme's emoticons and each of their texts, finding every occurrence in the
 * range with QTextDocument::find. Each found selection is overwritten by an image format. Sound
 * files are gathered during the pass and played only after the edit block has closed.
 */
#include "messaging/EmoticonText.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "looks/Emoticon.h"
#include "messaging/XhtmlWriter.h"

namespace kestrum {

namespace {

// The format read at start + 1 belongs to the match's first character, and the format at end
// belongs to its last. If either is an anchor, the match counts as inside a link.
bool InsideLink(QTextDocument& document, int start, int end) {
  QTextCursor probe(&document);
  for (int at : {start + 1, end}) {
    probe.setPosition(at);
    if (probe.charFormat().isAnchor()) return true;
  }
  return false;
}

// The picture is kept in the document under a name of its own, so the text never names a file.
QString AddPicture(QTextDocument& document, const TEmoticon& emoticon, int index) {
  // The name joins the emoticon's index with the image's cache key. Repeated uses of the same
  // picture therefore share one resource, which is added only the first time.
  const QString name = QStringLiteral("kestrum-emoticon:%1/%2").arg(index).arg(emoticon.picture.cacheKey());
  const QUrl url(name);
  if (!document.resource(QTextDocument::ImageResource, url).isValid())
    document.addResource(QTextDocument::ImageResource, url, emoticon.picture);
  return name;
}

}  // namespace

int ReplaceEmoticons(QTextDocument& document, int from, int to, const TEmoticonScheme& scheme,
                     IEmoticonSounds* sounds) {
  // The end moves back as texts become single pictures.
  QTextCursor end(&document);
  // The end is a cursor, not a number, so it moves back as replacements shorten the text.
  // Replacing ":)" by one picture moves it back by one. It is clamped to the last valid position,
  // characterCount() - 1.
  end.setPosition(std::clamp(to, 0, document.characterCount() - 1));
  const int start = std::clamp(from, 0, end.position());
  int replaced = 0;
  QStringList heard;
  end.beginEditBlock();
  for (int index = 0; index < scheme.Count(); ++index) {
    const TEmoticon& emoticon = scheme.Emoticon(index);
    bool found = false;
    for (const QString& text : emoticon.texts) {
      if (text.isEmpty()) continue;
      QTextCursor at(&document);
      at.setPosition(start);
      for (;;) {
        at = document.find(text, at, QTextDocument::FindCaseSensitively);
        // A match running past the end ends the search for this text only; the next text starts
        // again from the start.
        if (at.isNull() || at.selectionEnd() > end.position()) break;
        if (InsideLink(document, at.selectionStart(), at.selectionEnd())) {
          at.setPosition(at.selectionEnd());
          continue;
        }
        QTextImageFormat picture;
        if (!emoticon.picture.isNull()) {
          picture.setName(AddPicture(document, emoticon, index));
          picture.setWidth(emoticon.picture.width());
          picture.setHeight(emoticon.picture.height());
        }
        // The text that was replaced stays on the picture's format and in its tooltip. An emoticon
        // without a picture still gets an image format, with no name.
        picture.setProperty(kEmoticonTextProperty, text);
        picture.setToolTip(text);
        // Inserting replaces the selection and leaves the cursor after the picture, so the next
        // find continues beyond it.
        at.insertImage(picture);
        ++replaced;
        found = true;
      }
    }
    // Each sound file is kept once per call, even when several emoticons share it.
    if (found && !emoticon.sound.isEmpty() && !heard.contains(emoticon.sound)) heard << emoticon.sound;
  }
  end.endEditBlock();
  // Sounds play once the edits are finished, in the order their emoticons come in the scheme.
  if (sounds)
    for (const QString& sound : heard) sounds->PlayEmoticonSound(sound);
  return replaced;
}

}  // namespace kestrum
