/*
 * Checks how TIconSetManager loads icon-set packages (folders or zip files under Icons) and
 * resolves icon IDs to image-list indices, pictures and icons. IconDef writes icondef.xml text
 * from IconEntry rows, and SolidSet writes one package with a solid PNG per ID. Each test writes
 * packages, calls manager.Load(Root()), then queries it. The tests cover package order and the
 * default set, merging of same-named sets, includes, JID patterns choosing a set, service IDs,
 * graphic formats, zip packages and package path normalisation.
 */
#include <QBuffer>
#include <QPixmap>

#include "LooksFixture.h"
#include "looks/IconSetManager.h"
#include "looks/IconSetPackage.h"

using namespace kestrum;

namespace {

// An icondef.xml: name, includes, and icons as (type, file, format) with optional service ids.
struct IconEntry {
  // The icon ID, written as the icon element's type attribute and looked up by ImageIndex, Image
  // and Icon.
  QString type;
  QString file;
  // Written as the graphic element's type attribute; a case in IconGraphicFormats sets an
  // unsupported type to check that the icon is rejected.
  QString format = QStringLiteral("image/png");
  // Each entry becomes an id child of the icon; these are the keys ServiceImageIndex and
  // ServiceIcon look up.
  QStringList serviceIds = {};
};

// No value is XML-escaped, so callers pass only plain names and file paths.
QByteArray IconDef(const QString& name, const QList<IconEntry>& icons, const QStringList& includes = {}) {
  QString xml = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<icondef><name>%1</name>").arg(name);
  xml += QStringLiteral("<version>1.0</version><description>Set %1</description>").arg(name);
  for (const QString& include : includes) xml += QStringLiteral("<include>%1</include>").arg(include);
  for (const IconEntry& icon : icons) {
    xml += QStringLiteral("<icon type='%1'><graphic type='%2'>%3</graphic>").arg(icon.type, icon.format, icon.file);
    for (const QString& id : icon.serviceIds) xml += QStringLiteral("<id>%1</id>").arg(id);
    xml += QStringLiteral("</icon>");
  }
  return (xml + QStringLiteral("</icondef>")).toUtf8();
}

class IconSetManagerTest : public LooksFixture {
 protected:
  // A package "Icons/<folder>" holding one solid PNG per (id, colour).
  QString SolidSet(const QString& folder, const QString& name, const QList<std::pair<QString, QColor>>& icons,
                   const QStringList& includes = {}) {
    // Every ID gets a file named ID + ".png" next to icondef.xml, so IDs must be valid file names.
    FileMap files;
    QList<IconEntry> entries;
    for (const auto& [id, colour] : icons) {
      const QString file = id + QStringLiteral(".png");
      files[file] = SolidPng(colour);
      entries << IconEntry{id, file};
    }
    files[QStringLiteral("icondef.xml")] = IconDef(name, entries, includes);
    // An empty folder writes straight into Icons, which the test for the Icons folder itself
    // relies on.
    return WriteFolder(QStringLiteral("Icons/") + folder, files);
  }
  // With an empty jid the picture comes from the default set; otherwise the JID patterns can pick
  // another set.
  QColor Colour(const QString& id, const QString& jid = {}) const { return CentreColour(manager.Image(id, jid)); }

  TIconSetManager manager;
};

// Every lookup fails as -1, but Icon and Image still return a non-null, fully transparent picture,
// sampled at its centre.
TEST_F(IconSetManagerTest, NoPackagesGiveMinusOneAndBlankIcons) {
  manager.Load(Root());  // there is no Icons folder at all
  EXPECT_EQ(manager.SetCount(), 0);
  EXPECT_EQ(manager.DefaultSet(), nullptr);
  EXPECT_EQ(manager.ImageIndex(QStringLiteral("Kestrum.Icon.Online")), -1);
  EXPECT_EQ(manager.ServiceImageIndex(QStringLiteral("icq")), -1);
  const QImage blank = manager.Icon(QStringLiteral("Kestrum.Icon.Online"), QStringLiteral("a@b")).pixmap(16).toImage();
  ASSERT_FALSE(blank.isNull());
  EXPECT_EQ(blank.pixelColor(8, 8).alpha(), 0);
  EXPECT_EQ(manager.Image(QStringLiteral("x")).pixelColor(8, 8).alpha(), 0);
}

// Folders are written out of order ("b-set" before "A-set") to show that Load sorts by folder
// name. A folder without icondef.xml and one with malformed XML add no set, so the count is 2.
TEST_F(IconSetManagerTest, LoadsPackagesInNameOrderAndTheFirstIsDefault) {
  SolidSet(QStringLiteral("b-set"), QStringLiteral("Beta"), {{QStringLiteral("x"), Qt::blue}});
  SolidSet(QStringLiteral("A-set"), QStringLiteral("Alpha"), {{QStringLiteral("x"), Qt::red}});
  WriteFolder(QStringLiteral("Icons/no-def"), {{QStringLiteral("readme.txt"), "not a set"}});
  WriteFolder(QStringLiteral("Icons/broken"), {{QStringLiteral("icondef.xml"), "<icondef><name>Broken</icondef>"}});
  manager.Load(Root());
  ASSERT_EQ(manager.SetCount(), 2);
  EXPECT_EQ(manager.SetAt(0)->name, "Alpha");
  EXPECT_EQ(manager.SetAt(1)->name, "Beta");
  EXPECT_EQ(manager.DefaultSet(), manager.SetAt(0));
  EXPECT_EQ(manager.SetAt(1)->version, "1.0");
  EXPECT_EQ(manager.SetAt(1)->description, "Set Beta");
  // An unqualified lookup uses the default set, so the answer is Alpha's red, not Beta's blue.
  EXPECT_EQ(Colour(QStringLiteral("x")), QColor(Qt::red));
  // SetAt returns nullptr out of range instead of throwing.
  EXPECT_EQ(manager.SetAt(2), nullptr);
  EXPECT_EQ(manager.SetAt(-1), nullptr);
}

TEST_F(IconSetManagerTest, IconDefLyingInTheIconsFolderItselfLoadsFirst) {
  SolidSet(QStringLiteral("a-set"), QStringLiteral("Alpha"), {{QStringLiteral("x"), Qt::red}});
  // This package's icondef.xml lies in Icons itself; it loads before every subfolder and so
  // becomes the default.
  SolidSet(QString(), QStringLiteral("Top"), {{QStringLiteral("x"), Qt::green}});
  manager.Load(Root());
  ASSERT_EQ(manager.SetCount(), 2);
  EXPECT_EQ(manager.DefaultSet()->name, "Top");
  EXPECT_EQ(Colour(QStringLiteral("x")), QColor(Qt::green));
}

// Set names are compared ignoring case, so "Shared" and "SHARED" become one set.
TEST_F(IconSetManagerTest, SameNamedPackagesMergeAndTheLaterIconWins) {
  SolidSet(QStringLiteral("1"), QStringLiteral("Shared"),
           {{QStringLiteral("both"), Qt::red}, {QStringLiteral("first"), Qt::red}});
  SolidSet(QStringLiteral("2"), QStringLiteral("SHARED"),
           {{QStringLiteral("both"), Qt::blue}, {QStringLiteral("second"), Qt::blue}});
  manager.Load(Root());
  ASSERT_EQ(manager.SetCount(), 1);
  // Both entries for "both" are kept (2 + 2 = 4 icons), and a lookup takes the later one, blue.
  // The image list holds all 4 pictures.
  EXPECT_EQ(manager.DefaultSet()->icons.size(), 4u);
  EXPECT_EQ(Colour(QStringLiteral("both")), QColor(Qt::blue));
  EXPECT_EQ(Colour(QStringLiteral("first")), QColor(Qt::red));
  EXPECT_EQ(Colour(QStringLiteral("second")), QColor(Qt::blue));
  EXPECT_EQ(manager.ImageCount(), 4);
}

TEST_F(IconSetManagerTest, IdsAreExactAndTheLastDuplicateInASetWins) {
  FileMap files{{QStringLiteral("r.png"), SolidPng(Qt::red)}, {QStringLiteral("g.png"), SolidPng(Qt::green)}};
  files[QStringLiteral("icondef.xml")] =
      IconDef(QStringLiteral("S"), {IconEntry{QStringLiteral("dup"), QStringLiteral("r.png")},
                                    IconEntry{QStringLiteral("dup"), QStringLiteral("g.png")}});
  WriteFolder(QStringLiteral("Icons/s"), files);
  manager.Load(Root());
  // Two "dup" entries give indices 0 and 1, and the later, 1, wins. Lookup is case-sensitive, so
  // "DUP" gives -1.
  EXPECT_EQ(manager.ImageIndex(QStringLiteral("dup")), 1);
  EXPECT_EQ(manager.ImageIndex(QStringLiteral("DUP")), -1);
}

// Main includes NotLoaded (no such set), Extra and More, in that order. An ID missing from Main is
// searched in the includes in listed order, so "shared" comes from Extra (green) before More.
// "deep" exists only in More. Extra includes Main back, and the search for an unknown ID still
// ends, with -1.
TEST_F(IconSetManagerTest, MissingIdsComeFromIncludesInOrderWithoutLooping) {
  SolidSet(QStringLiteral("a"), QStringLiteral("Main"), {{QStringLiteral("own"), Qt::red}},
           {QStringLiteral("NotLoaded"), QStringLiteral("Extra"), QStringLiteral("More")});
  SolidSet(QStringLiteral("b"), QStringLiteral("Extra"), {{QStringLiteral("shared"), Qt::green}},
           {QStringLiteral("Main")});
  SolidSet(QStringLiteral("c"), QStringLiteral("More"),
           {{QStringLiteral("shared"), Qt::blue}, {QStringLiteral("deep"), Qt::blue}});
  manager.Load(Root());
  ASSERT_EQ(manager.DefaultSet()->name, "Main");
  EXPECT_EQ(Colour(QStringLiteral("own")), QColor(Qt::red));
  EXPECT_EQ(Colour(QStringLiteral("shared")), QColor(Qt::green));  // the first include that has it
  EXPECT_EQ(Colour(QStringLiteral("deep")), QColor(Qt::blue));
  EXPECT_EQ(manager.ImageIndex(QStringLiteral("nowhere")), -1);  // Main <-> Extra cycle ends
}

// Include names must match exactly, so "EXTRA" never reaches Extra. FindSet is exact as well,
// while SetByName ignores case. Extra is set 1 because folder "b" sorts after "a".
TEST_F(IconSetManagerTest, IncludesNameSetsExactly) {
  SolidSet(QStringLiteral("a"), QStringLiteral("Main"), {}, {QStringLiteral("EXTRA")});
  SolidSet(QStringLiteral("b"), QStringLiteral("Extra"), {{QStringLiteral("only"), Qt::green}});
  manager.Load(Root());
  EXPECT_EQ(manager.ImageIndex(QStringLiteral("only")), -1);
  EXPECT_EQ(manager.FindSet(QStringLiteral("EXTRA")), nullptr);
  EXPECT_EQ(manager.SetByName(QStringLiteral("EXTRA")), manager.SetAt(1));
}

TEST_F(IconSetManagerTest, JidPatternsChooseTheSetAndTheLaterSetWins) {
  SolidSet(QStringLiteral("1"), QStringLiteral("Default"), {{QStringLiteral("on"), Qt::red}});
  SolidSet(QStringLiteral("2"), QStringLiteral("Domain"), {{QStringLiteral("on"), Qt::green}});
  SolidSet(QStringLiteral("3"), QStringLiteral("Bob"), {{QStringLiteral("on"), Qt::blue}});
  manager.Load(Root());
  manager.SetByName(QStringLiteral("Bob"))->patterns << QStringLiteral("bob[@]a.org");
  manager.SetByName(QStringLiteral("Domain"))->patterns << QStringLiteral("*[@]a.org");

  struct Case {
    const char* jid;
    QColor colour;
  };
  for (const Case& c : {Case{"bob@a.org/Home", Qt::blue}, Case{"alice@a.org", Qt::green}, Case{"carol@b.org", Qt::red},
                        Case{"", Qt::red}})
    EXPECT_EQ(Colour(QStringLiteral("on"), QString::fromUtf8(c.jid)), c.colour) << c.jid;

  manager.RemovePattern(QStringLiteral("BOB[@]A.ORG"));
  EXPECT_TRUE(manager.SetByName(QStringLiteral("Bob"))->patterns.isEmpty());
  EXPECT_EQ(Colour(QStringLiteral("on"), QStringLiteral("bob@a.org")), QColor(Qt::green));
}

TEST_F(IconSetManagerTest, SelectingTheDefaultSetByName) {
  SolidSet(QStringLiteral("1"), QStringLiteral("One"), {{QStringLiteral("x"), Qt::red}});
  SolidSet(QStringLiteral("2"), QStringLiteral("Two"), {{QStringLiteral("x"), Qt::green}});
  manager.Load(Root());
  // SelectDefaultSet ignores case. For an unknown name it returns false and keeps the current
  // default.
  EXPECT_TRUE(manager.SelectDefaultSet(QStringLiteral("two")));
  EXPECT_EQ(Colour(QStringLiteral("x")), QColor(Qt::green));
  EXPECT_FALSE(manager.SelectDefaultSet(QStringLiteral("Three")));
  EXPECT_EQ(manager.DefaultSet()->name, "Two");
}

// Service IDs are taken only from the default set. "icq" is on entry 0. "aim" is on both entries,
// and the later, 1, wins. "msn" is only in Other, so it gives -1.
TEST_F(IconSetManagerTest, ServiceIconsComeFromTheDefaultSetOnly) {
  FileMap files{{QStringLiteral("a.png"), SolidPng(Qt::red)}, {QStringLiteral("b.png"), SolidPng(Qt::green)}};
  files[QStringLiteral("icondef.xml")] = IconDef(
      QStringLiteral("Default"),
      {IconEntry{QStringLiteral("service"), QStringLiteral("a.png"), QStringLiteral("image/png"), {"icq", "aim"}},
       IconEntry{QStringLiteral("service"), QStringLiteral("b.png"), QStringLiteral("image/png"), {"aim"}}});
  WriteFolder(QStringLiteral("Icons/1"), files);
  FileMap other{{QStringLiteral("c.png"), SolidPng(Qt::blue)}};
  other[QStringLiteral("icondef.xml")] =
      IconDef(QStringLiteral("Other"),
              {IconEntry{QStringLiteral("service"), QStringLiteral("c.png"), QStringLiteral("image/png"), {"msn"}}});
  WriteFolder(QStringLiteral("Icons/2"), other);
  manager.Load(Root());
  EXPECT_EQ(manager.ServiceImageIndex(QStringLiteral("icq")), 0);
  EXPECT_EQ(manager.ServiceImageIndex(QStringLiteral("aim")), 1);
  EXPECT_EQ(manager.ServiceImageIndex(QStringLiteral("msn")), -1);
  EXPECT_EQ(manager.ImageIndex(QStringLiteral("service")), 1);  // still an ordinary ID too
  EXPECT_EQ(CentreColour(manager.ServiceIcon(QStringLiteral("aim")).pixmap(16).toImage()), QColor(Qt::green));
}

// What each graphic format puts into the image list.
struct GraphicCase {
  const char* name;
  const char* format;
  // A plain function pointer: the lambdas in the case table capture nothing and so convert to it.
  QByteArray (*data)();
  const char* file;  // the name written in icondef.xml
  bool loaded;
  // A zero alpha means only transparency is checked, not the colour.
  QColor centre;  // expected centre pixel when loaded
};

class IconGraphicFormats : public LooksFixture, public testing::WithParamInterface<GraphicCase> {};

TEST_P(IconGraphicFormats, LoadIntoTheImageList) {
  const GraphicCase& c = GetParam();
  WriteFolder(QStringLiteral("Icons/set"),
              {{QStringLiteral("pics/picture.dat"), c.data()},
               {QStringLiteral("icondef.xml"),
                IconDef(QStringLiteral("S"),
                        {IconEntry{QStringLiteral("id"), QString::fromUtf8(c.file), QString::fromUtf8(c.format)}})}});
  // outside.png lies at the root, outside the package, for the case whose path climbs out of the
  // package.
  WriteFolder(QString(), {{QStringLiteral("outside.png"), SolidPng(Qt::red)}});
  TIconSetManager manager;
  manager.Load(Root());
  ASSERT_EQ(manager.SetCount(), 1);
  const int index = manager.ImageIndex(QStringLiteral("id"));
  // A picture that fails to load gives no image-list entry at all: the ID has no index and the
  // list is empty.
  if (!c.loaded) {
    EXPECT_EQ(index, -1);
    EXPECT_EQ(manager.ImageCount(), 0);
    return;
  }
  ASSERT_EQ(index, 0);
  const QImage image = manager.ImageAt(0);
  // Every loaded picture is 16x16 in the image list, whatever its source size (the 32-pixel PNG,
  // the 32 and 16 ICO).
  EXPECT_EQ(image.size(), QSize(16, 16));
  if (c.centre.alpha() == 0)
    EXPECT_EQ(CentreColour(image).alpha(), 0);
  else
    EXPECT_EQ(CentreColour(image), c.centre);
}

// A 16x16 magenta image with one blue corner pixel, saved as BMP; its magenta centre is expected
// to turn transparent.
QByteArray MagentaFramedBitmap() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(0xFF, 0x00, 0xFF));
  image.setPixelColor(0, 0, Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// The cases show that a PNG keeps its alpha and scales 32 to 16, that magenta becomes transparent
// in image/x-bitmap, that format names and file paths are matched ignoring case with backslashes
// accepted, and that an unknown type, a missing file, non-picture data or a path leaving the
// package load nothing. Test names come from the name field.
INSTANTIATE_TEST_SUITE_P(
    Formats, IconGraphicFormats,
    testing::Values(
        GraphicCase{"Png", "image/png", [] { return SolidPng(QColor(0, 128, 0, 0)); }, "pics/picture.dat", true,
                    QColor(0, 0, 0, 0)},  // alpha kept
        GraphicCase{"PngScaled", "image/png", [] { return SolidPng(Qt::green, 32); }, "pics/picture.dat", true,
                    Qt::green},
        GraphicCase{"MagentaIsTransparent", "image/x-bitmap", MagentaFramedBitmap, "pics/picture.dat", true,
                    QColor(0, 0, 0, 0)},
        GraphicCase{"Bitmap", "image/x-bitmap", [] { return SolidImage(Qt::yellow, "BMP"); }, "pics/picture.dat", true,
                    Qt::yellow},
        GraphicCase{"IconFile", "image/x-icon",
                    [] {
                      return SolidIco(Qt::cyan, {32, 16});
                    },
                    "pics/picture.dat", true, Qt::cyan},
        GraphicCase{"WindowsSeparatorsAndCase", "IMAGE/PNG", [] { return SolidPng(Qt::blue); }, "PICS\\Picture.DAT",
                    true, Qt::blue},
        GraphicCase{"UnknownFormat", "image/jpeg", [] { return SolidPng(Qt::blue); }, "pics/picture.dat", false, {}},
        GraphicCase{"MissingFile", "image/png", [] { return SolidPng(Qt::blue); }, "pics/none.png", false, {}},
        GraphicCase{"NotAPicture", "image/png", [] { return QByteArray("garbage"); }, "pics/picture.dat", false, {}},
        GraphicCase{
            "OutsideThePackage", "image/png", [] { return SolidPng(Qt::blue); }, "../../outside.png", false, {}}),
    [](const testing::TestParamInfo<GraphicCase>& info) { return std::string(info.param.name); });

TEST_F(IconSetManagerTest, IconFilesKeepEveryPicture) {
  WriteFolder(QStringLiteral("Icons/s"),
              {{QStringLiteral("i.ico"), SolidIco(Qt::cyan, {16, 32})},
               {QStringLiteral("icondef.xml"),
                IconDef(QStringLiteral("S"),
                        {IconEntry{QStringLiteral("i"), QStringLiteral("i.ico"), QStringLiteral("image/x-icon")}})}});
  manager.Load(Root());
  const QIcon icon = manager.Icon(QStringLiteral("i"));
  // Unlike the single 16x16 image-list entry, the icon keeps both the 16 and the 32 picture from
  // the ICO file.
  EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
  EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
}

// Zip entry names are matched ignoring case and with backslash separators ("pics\\z.png" finds
// "Pics/Z.png"). A .zip file that is not a zip archive adds no set.
TEST_F(IconSetManagerTest, ZipPackagesLoadLikeFolders) {
  WriteZip(QStringLiteral("Icons/zipped.zip"),
           {{QStringLiteral("ICONDEF.XML"),
             IconDef(QStringLiteral("Zipped"), {IconEntry{QStringLiteral("z"), QStringLiteral("pics\\z.png")}})},
            {QStringLiteral("Pics/Z.png"), SolidPng(Qt::magenta)}});
  WriteFolder(QStringLiteral("Icons"), {{QStringLiteral("not-a-zip.zip"), "plain text"}});
  manager.Load(Root());
  ASSERT_EQ(manager.SetCount(), 1);
  EXPECT_EQ(manager.DefaultSet()->name, "Zipped");
  EXPECT_EQ(Colour(QStringLiteral("z")), QColor(Qt::magenta));  // PNG pictures keep magenta
}

TEST(IconSetPackage, NamesLeadingOutsideArePlainlyMissing) {
  // No name results for a parent escape, an absolute path, a drive prefix, an empty name or a name
  // that resolves to the package root.
  for (const char* name : {"../x", "a/../../x", "/etc/passwd", "C:\\x", "", "a/.."})
    EXPECT_FALSE(NormalisePackageName(QString::fromUtf8(name)).has_value()) << name;
  // Backslashes become slashes, and "." segments and doubled separators are dropped.
  EXPECT_EQ(NormalisePackageName(QStringLiteral("a\\.\\b//c.png")), QStringLiteral("a/b/c.png"));
}

}  // namespace
