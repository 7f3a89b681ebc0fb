/*
 * Checks that loading an emoticon folder tree yields each scheme's fields, its pictures, sounds
 * and texts, the order of the schemes and the choice of the current scheme. Each test writes
 * icondef.xml and picture files under the fixture's Root() with WriteFolder. LoadAll then builds a
 * TEmoticonSchemeList whose error callback appends to the fixture's errors and calls Load(Root()).
 * Problems such as an unsupported sound type are checked through that errors list.
 */
#include <QDir>

#include "LooksFixture.h"
#include "kapi/Error.h"
#include "looks/EmoticonSchemeList.h"

using namespace kestrum;

namespace {

// A 2x2 GIF, transparent on the diagonal and red elsewhere (colour 0 marked transparent).
QByteArray TransparentGif() {
  return QByteArray::fromHex(
      "47494638396102000200810000000000ff000000ff000000ff21f90401000000002c0000000002000200000203440205003b");
}

// %1 becomes the scheme name, and %2 is spliced in unescaped after the fixed metadata, so icons
// must already be well-formed icon elements; passing an empty string gives a scheme with no icons.
QByteArray SchemeXml(const QString& name, const QString& icons) {
  return QStringLiteral(
             "<?xml version='1.0' encoding='UTF-8'?><icondef><name>%1</name><version>2.1</version>"
             "<description>Faces</description><author>Ann</author><author>Ben</author>"
             "<creation>2004-05-06</creation>%2</icondef>")
      .arg(name, icons)
      .toUtf8();
}

class EmoticonTest : public LooksFixture {
 protected:
  // The callback captures this, so errors raised by the returned list still go to this fixture's
  // errors list.
  TEmoticonSchemeList LoadAll() {
    TEmoticonSchemeList list([this](const QString& error) { errors << error; });
    list.Load(Root());
    return list;
  }
  QStringList errors;
};

TEST_F(EmoticonTest, SchemeFieldsPicturesSoundsAndTexts) {
  // The four icons cover: a BMP with a WAV sound; a GIF with an MP3 sound and a default-marked
  // text; a graphic whose file is never written, plus an empty text; and a text that is
  // XML-escaped.
  const QString icons = QStringLiteral(
      "<icon><graphic type='image/bmp'>smile.bmp</graphic><sound type='audio/x-wav'>smile.wav</sound>"
      "<text>:)</text><text>:-)</text></icon>"
      "<icon><graphic type='image/gif'>wink.gif</graphic><sound type='audio/mpeg'>wink.mp3</sound>"
      "<text>;)</text><text default='true'>;-)</text></icon>"
      "<icon><graphic type='image/gif'>missing.gif</graphic><text>:(</text><text></text></icon>"
      "<icon><graphic type='image/png'>tongue.png</graphic><text>&lt;3</text></icon>");
  // Only smile.wav is written, and it holds just "RIFF": the test checks the stored path, not the
  // sound's content. Neither missing.gif nor wink.mp3 exists.
  const QString folder = WriteFolder(QStringLiteral("Emoticons/Faces"),
                                     {{QStringLiteral("icondef.xml"), SchemeXml(QStringLiteral("Faces"), icons)},
                                      {QStringLiteral("smile.bmp"), SolidImage(Qt::yellow, "BMP", 18)},
                                      {QStringLiteral("wink.gif"), TransparentGif()},
                                      {QStringLiteral("tongue.png"), SolidPng(Qt::red, 19)},
                                      {QStringLiteral("smile.wav"), "RIFF"}});
  TEmoticonSchemeList list = LoadAll();
  ASSERT_EQ(list.Count(), 1);
  const TEmoticonScheme& scheme = *list.Scheme(0);
  EXPECT_EQ(scheme.name, "Faces");
  EXPECT_EQ(scheme.version, "2.1");
  EXPECT_EQ(scheme.description, "Faces");
  EXPECT_EQ(scheme.creation, "2004-05-06");
  EXPECT_EQ(scheme.authors, QStringList({"Ann", "Ben"}));
  // The icon with the missing graphic still counts, so there are 4 emoticons and that one has a
  // null picture.
  ASSERT_EQ(scheme.Count(), 4);

  const TEmoticon& smile = scheme.Emoticon(0);
  EXPECT_EQ(smile.texts, QStringList({":)", ":-)"}));
  EXPECT_EQ(smile.picture.size(), QSize(18, 18));
  EXPECT_EQ(CentreColour(smile.picture), QColor(Qt::yellow));
  // The sound is stored as an absolute path, resolved against the scheme's own folder.
  EXPECT_EQ(smile.sound, QDir(folder).absoluteFilePath(QStringLiteral("smile.wav")));

  const TEmoticon& wink = scheme.Emoticon(1);
  EXPECT_EQ(wink.DefaultText(), ";-)");  // marked default, so it goes first
  // The default text moves to the front and the others keep document order: ";)", ";-)" becomes
  // ";-)", ";)".
  EXPECT_EQ(wink.texts, QStringList({";-)", ";)"}));
  ASSERT_FALSE(wink.picture.isNull());
  EXPECT_EQ(wink.picture.pixelColor(0, 0).alpha(), 0);  // GIF transparency kept
  EXPECT_EQ(wink.picture.pixelColor(1, 0), QColor(Qt::red));
  EXPECT_TRUE(wink.sound.isEmpty());
  // Exactly one error is reported, for the MP3; it leaves wink's sound empty, while the WAV is
  // accepted silently.
  EXPECT_EQ(errors, QStringList({"Sound type: audio/mpeg is not currently supported for emoticons."}));

  EXPECT_TRUE(scheme.Emoticon(2).picture.isNull());
  EXPECT_EQ(scheme.Emoticon(2).texts, QStringList({":("}));  // an empty text would match everywhere
  // The XML parser unescapes &lt;3, so the stored text is "<3".
  EXPECT_EQ(scheme.Emoticon(3).texts, QStringList({"<3"}));
  EXPECT_EQ(CentreColour(scheme.Emoticon(3).picture), QColor(Qt::red));

  // Emoticon is bounds-checked: 4 (equal to Count) and -1 both throw ListIndexError.
  EXPECT_THROW(scheme.Emoticon(4), kapi::ListIndexError);
  EXPECT_THROW(scheme.Emoticon(-1), kapi::ListIndexError);
}

// An icondef.xml in the Emoticons folder itself loads first, then the subfolders by name. A folder
// without icondef.xml, or with malformed XML, adds no scheme.
TEST_F(EmoticonTest, FolderItselfLoadsOnceThenSubfoldersByName) {
  WriteFolder(QStringLiteral("Emoticons"), {{QStringLiteral("icondef.xml"), SchemeXml(QStringLiteral("Top"), {})}});
  WriteFolder(QStringLiteral("Emoticons/zeta"),
              {{QStringLiteral("icondef.xml"), SchemeXml(QStringLiteral("Zeta"), {})}});
  WriteFolder(QStringLiteral("Emoticons/Alpha"),
              {{QStringLiteral("icondef.xml"), SchemeXml(QStringLiteral("Alpha"), {})}});
  WriteFolder(QStringLiteral("Emoticons/empty"), {{QStringLiteral("notes.txt"), "x"}});
  WriteFolder(QStringLiteral("Emoticons/bad"), {{QStringLiteral("icondef.xml"), "<icondef><name>"}});
  const TEmoticonSchemeList list = LoadAll();
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names << list.Scheme(i)->name;
  EXPECT_EQ(names, QStringList({"Top", "Alpha", "Zeta"}));
}

// Without an Emoticons folder the list is empty, and SelectCurrent leaves no current scheme and an
// empty name.
TEST_F(EmoticonTest, NoFolderNoSchemes) {
  TEmoticonSchemeList list = LoadAll();
  EXPECT_EQ(list.Count(), 0);
  list.SelectCurrent(QStringLiteral("Any"));
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.CurrentName(), QString());
}

TEST_F(EmoticonTest, CurrentSchemeIsTheExactNameElseTheFirst) {
  WriteFolder(QStringLiteral("Emoticons/a"),
              {{QStringLiteral("icondef.xml"), SchemeXml(QStringLiteral("Classic"), {})}});
  WriteFolder(QStringLiteral("Emoticons/b"),
              {{QStringLiteral("icondef.xml"), SchemeXml(QStringLiteral("Modern"), {})}});
  TEmoticonSchemeList list = LoadAll();
  struct Case {
    const char* wanted;
    const char* current;
  };
  // The name match is case-sensitive: "modern" fails and falls back to the first scheme, Classic
  // (folder "a"), and so does an empty name.
  for (const Case& c : {Case{"Modern", "Modern"}, Case{"modern", "Classic"}, Case{"", "Classic"}}) {
    list.SelectCurrent(QString::fromUtf8(c.wanted));
    EXPECT_EQ(list.CurrentName(), QString::fromUtf8(c.current)) << c.wanted;
  }
}

}  // namespace
