/*
 * Checks TKAPIImageManager, the wrapper over a TIconSetManager, through its IKAPIImageManager
 * interface. SetUp writes one set of four icons, one of them with no picture file, loads it, wraps
 * it with kapi::Make and queries the interface. Tests call get_Count, ImageIndex, get_Icon and
 * get_Bitmap, which take an integer index or a text ID and return indices or numeric handles.
 * ResolveIcon and ResolveBitmap turn those handles back into pictures.
 */
#include "LooksFixture.h"
#include "looks/ImageManager.h"

using namespace kestrum;

namespace {

// Spelled out: a bare u"..." would pick the variant's bool constructor.
kapi::Variant Text(const char16_t* text) { return kapi::Variant(std::u16string_view(text)); }

class ImageManagerTest : public LooksFixture {
 protected:
  // The nopicture entry loads no image, so the list has 3 entries and that ID has no index.
  void SetUp() override {
    QByteArray xml =
        "<icondef><name>S</name>"
        "<icon type='red'><graphic type='image/png'>r.png</graphic></icon>"
        "<icon type='green'><graphic type='image/png'>g.png</graphic></icon>"
        "<icon type='ico'><graphic type='image/x-icon'>i.ico</graphic></icon>"
        "<icon type='nopicture'><graphic type='image/png'>missing.png</graphic></icon>"
        "</icondef>";
    WriteFolder(QStringLiteral("Icons/s"), {{QStringLiteral("icondef.xml"), xml},
                                            {QStringLiteral("r.png"), SolidPng(Qt::red)},
                                            {QStringLiteral("g.png"), SolidPng(Qt::green)},
                                            {QStringLiteral("i.ico"), SolidIco(Qt::blue, {16, 32})}});
    icons.Load(Root());
    images = kapi::Make<TKAPIImageManager>(icons);
    plugin = images.As<IKAPIImageManager>();
    ASSERT_TRUE(plugin);
  }

  std::uint32_t Icon(const VARIANT& index) {
    // Preset to a nonzero value, so a 0 result shows that the call wrote it.
    std::uint32_t handle = 12345;
    kapi::Check(plugin->get_Icon(index, &handle));
    return handle;
  }
  std::uint32_t Bitmap(const VARIANT& index) {
    std::uint32_t handle = 12345;
    kapi::Check(plugin->get_Bitmap(index, &handle));
    return handle;
  }

  TIconSetManager icons;
  kapi::ComPtr<TKAPIImageManager> images;
  kapi::ComPtr<IKAPIImageManager> plugin;
};

TEST_F(ImageManagerTest, CountAndIndicesFollowTheImageList) {
  std::int32_t count = 0;
  kapi::Check(plugin->get_Count(&count));
  EXPECT_EQ(count, 3);
  struct Case {
    const char16_t* id;
    std::int32_t index;
  };
  // IDs are matched exactly, so "RED" gives -1, like the ID without a picture.
  for (const Case& c :
       {Case{u"red", 0}, Case{u"green", 1}, Case{u"ico", 2}, Case{u"nopicture", -1}, Case{u"RED", -1}}) {
    std::int32_t index = 99;
    kapi::Check(plugin->ImageIndex(kapi::BStr(c.id).Get(), &index));
    EXPECT_EQ(index, c.index);
  }
}

TEST_F(ImageManagerTest, HandlesResolveToThePictureAsked) {
  const std::uint32_t byIndex = Icon(kapi::Variant(std::int32_t(1)));
  const std::uint32_t byId = Icon(Text(u"green"));
  ASSERT_NE(byIndex, 0u);
  // Index 1 and ID "green" name the same picture, so they yield one handle; the red bitmap's
  // handle is likewise the same by ID and by index 0.
  EXPECT_EQ(byIndex, byId);  // the same picture, the same handle
  EXPECT_EQ(CentreColour(images->ResolveIcon(byIndex).pixmap(16).toImage()), QColor(Qt::green));

  const std::uint32_t bitmap = Bitmap(Text(u"red"));
  EXPECT_NE(bitmap, byIndex);
  EXPECT_EQ(CentreColour(images->ResolveBitmap(bitmap)), QColor(Qt::red));
  EXPECT_EQ(Bitmap(kapi::Variant(std::int32_t(0))), bitmap);

  // An icon file gives its own pictures, every size of them.
  const QIcon ico = images->ResolveIcon(Icon(Text(u"ico")));
  EXPECT_TRUE(ico.availableSizes().contains(QSize(32, 32)));
}

TEST_F(ImageManagerTest, MissingPicturesGiveNoneOrBlank) {
  // Index 3 (equal to the count) and -1 give handle 0. Handle 0 and the unknown handle 777 resolve
  // to null pictures.
  EXPECT_EQ(Icon(kapi::Variant(std::int32_t(3))), 0u);
  EXPECT_EQ(Icon(kapi::Variant(std::int32_t(-1))), 0u);
  EXPECT_EQ(Bitmap(Text(u"nopicture")), 0u);
  EXPECT_EQ(images->ResolveIcon(0).isNull(), true);
  EXPECT_TRUE(images->ResolveBitmap(777).isNull());
  // An icon by ID is never none: at worst the blank icon.
  const std::uint32_t blank = Icon(Text(u"unknown"));
  ASSERT_NE(blank, 0u);
  EXPECT_EQ(images->ResolveBitmap(blank).pixelColor(8, 8).alpha(), 0);
}

TEST_F(ImageManagerTest, OtherIndexKindsFailWithAText) {
  std::uint32_t handle = 0;
  // An empty variant is neither an index nor a text, so the call returns E_INVALIDARG and sets an
  // error text; a null out pointer gives E_POINTER.
  const HRESULT hr = plugin->get_Icon(kapi::Variant(), &handle);
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_FALSE(kapi::ErrorText().empty());
  EXPECT_EQ(plugin->get_Count(nullptr), E_POINTER);
}

}  // namespace
