/*
 * Tests ReplaceEmoticons, which turns emoticon texts in a QTextDocument range into object
 * replacement characters whose image format keeps the original text under kEmoticonTextProperty,
 * and tests how TExRichEdit uses it. HeardSounds records each sound played through
 * IEmoticonSounds, and Pictures reads the stored texts back in document order. The tests check
 * that a sound plays once for three matches of its emoticon, that the earlier of two overlapping
 * emoticons wins, and that links and text outside the range stay untouched. They also check that
 * DocumentToXhtml still writes the original text.
 */
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <gtest/gtest.h>

#include "looks/Emoticon.h"
#include "messaging/EmoticonText.h"
#include "messaging/TExRichEdit.h"
#include "messaging/XhtmlWriter.h"
#include "support/QtPrinters.h"

using namespace kestrum;

namespace {

class HeardSounds : public IEmoticonSounds {
 public:
  // Records every request, so repeated plays would show up as duplicates.
  void PlayEmoticonSound(const QString& fileName) override { played << fileName; }
  QStringList played;
};

QImage Solid(QColor colour) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

TEmoticonScheme Scheme() {
  TEmoticonScheme scheme;
  scheme.name = "Faces";
  scheme.emoticons.push_back({{":-)", ":)"}, Solid(Qt::yellow), "/sounds/smile.wav"});
  // "-)" is also the tail of ":-)", so where it matches shows which emoticon wins an overlap.
  scheme.emoticons.push_back({{"-)"}, Solid(Qt::green), {}});  // overlaps the one before
  scheme.emoticons.push_back({{"{"}, Solid(Qt::blue), "/sounds/brace.wav"});
  return scheme;
}

// The text each picture stands for, in document order.
QStringList Pictures(const QTextDocument& document) {
  // Adjacent characters with the same format merge into one fragment, so the text is added once
  // per character rather than once per fragment.
  QStringList texts;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        for (int i = 0; i < it.fragment().length(); ++i)
          texts << it.fragment().charFormat().property(kEmoticonTextProperty).toString();
  return texts;
}

int Replace(QTextDocument& document, const TEmoticonScheme& scheme, HeardSounds* sounds) {
  // Covers the whole document.
  return ReplaceEmoticons(document, 0, document.characterCount(), scheme, sounds);
}

TEST(EmoticonText, ThreeTimesInOneTextThreePicturesOneSound) {
  const TEmoticonScheme scheme = Scheme();
  QTextDocument document;
  document.setPlainText("a :-) b :) c :-)");
  HeardSounds sounds;
  EXPECT_EQ(Replace(document, scheme, &sounds), 3);
  EXPECT_EQ(Pictures(document), (QStringList{":-)", ":)", ":-)"}));
  // Three pictures from one emoticon give a single sound.
  EXPECT_EQ(sounds.played, QStringList{"/sounds/smile.wav"});
  // The picture is in the document, and what is sent is still the text.
  const QTextImageFormat picture =
      QTextCursor(document.find(QString(QChar::ObjectReplacementCharacter))).charFormat().toImageFormat();
  // The picture is registered as a document resource under the name its image format refers to.
  EXPECT_FALSE(document.resource(QTextDocument::ImageResource, QUrl(picture.name())).isNull());
  EXPECT_EQ(DocumentToXhtml(document), "<body>a :-) b :) c :-)</body>");
}

TEST(EmoticonText, SchemeOrderDecidesOverlapsAndPicturesAreNotSearchedAgain) {
  const TEmoticonScheme scheme = Scheme();
  QTextDocument document;
  // In "x:-)y", ":-)" is taken because it comes first in the scheme, hiding its "-)"; the separate
  // "-)" later matches the second emoticon.
  document.setPlainText("x:-)y -)");
  HeardSounds sounds;
  EXPECT_EQ(Replace(document, scheme, &sounds), 2);
  EXPECT_EQ(Pictures(document), (QStringList{":-)", "-)"}));
  // Running it again finds only pictures: nothing changes and nothing is heard.
  sounds.played.clear();
  // Picture characters are no longer text, so a second pass matches nothing and returns 0.
  EXPECT_EQ(Replace(document, scheme, &sounds), 0);
  EXPECT_TRUE(sounds.played.isEmpty());
}

TEST(EmoticonText, BracesAndBackslashesStayLiteral) {
  TEmoticonScheme scheme = Scheme();
  QTextDocument document;
  // In this raw string, "{" and ":-)" become pictures, while the backslash, "}" and "\par" stay
  // literal, and the XHTML writer restores the original characters.
  document.setPlainText(R"(\{:-)} \par })");
  HeardSounds sounds;
  EXPECT_EQ(Replace(document, scheme, &sounds), 2);
  EXPECT_EQ(document.toPlainText(),
            QString("\\") + QChar::ObjectReplacementCharacter + QChar::ObjectReplacementCharacter + R"(} \par })");
  EXPECT_EQ(DocumentToXhtml(document), R"(<body>\{:-)} \par }</body>)");
  EXPECT_EQ(sounds.played, (QStringList{"/sounds/smile.wav", "/sounds/brace.wav"}));
}

TEST(EmoticonText, OnlyTheGivenRangeAndNotInsideLinks) {
  const TEmoticonScheme scheme = Scheme();
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(":-) old ");
  const int from = cursor.position();
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref("http://example.org/:-)/");
  cursor.insertText("http://example.org/:-)/", link);
  cursor.insertText(" new :-)", QTextCharFormat());
  // The range starts after " old ", so the first ":-)" is outside it, and the ":-)" inside the
  // link is skipped; only the last one is replaced.
  EXPECT_EQ(ReplaceEmoticons(document, from, document.characterCount(), scheme, nullptr), 1);
  // The last ":-)" is now a picture, so only the text before it is compared.
  EXPECT_TRUE(document.toPlainText().startsWith(":-) old http://example.org/:-)/ new "));
}

TEST(EmoticonText, RichEditPutsPicturesInOnlyWhenSwitchedOn) {
  const TEmoticonScheme scheme = Scheme();
  HeardSounds sounds;
  TExRichEdit log;
  log.setReadOnly(true);
  log.AppendXhtml("<body><strong>:-)</strong> hi</body>");
  // Without SetEmoticons, appended text keeps its emoticons as text.
  EXPECT_TRUE(Pictures(*log.document()).isEmpty());

  log.SetEmoticons(&scheme, &sounds);
  // An emoticon inside bold formatting is still replaced.
  log.AppendXhtml("<body><strong>:-)</strong> :-)</body>");
  log.AppendPlainText("\nplain :)");
  EXPECT_EQ(Pictures(*log.document()), (QStringList{":-)", ":-)", ":)"}));
  // Once per message.
  EXPECT_EQ(sounds.played, (QStringList{"/sounds/smile.wav", "/sounds/smile.wav"}));

  // Switching off keeps the pictures already placed but adds no new ones and plays no sounds.
  log.SetEmoticons(nullptr, nullptr);
  log.AppendPlainText(" :-)");
  EXPECT_EQ(Pictures(*log.document()).size(), 3);
  EXPECT_EQ(sounds.played.size(), 2);
}

}  // namespace
