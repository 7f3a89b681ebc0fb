/*
 * Checks how branding is read in five ways: the shipped branding through the services object, the
 * copy the build places in the program folder, every child of a branding file through
 * ReadBrandingFile, files that cannot be read, and the colour forms BrandingColour accepts.
 * ReadBrandingFile returns the parsed data or throws kapi::Error. LoadBranding reads from the
 * program folder set beforehand. Afterwards the services hand out both the IKAPIBranding interface
 * and the parsed data behind it.
 */
#include <QFile>
#include <QFileInfo>

#include "PluginTestEnvironment.h"

namespace {

using BrandingTest = PluginTest;

// The branding that ships, read from the program folder the way the program reads it.
TEST_F(BrandingTest, ShippedBrandingNamesKestrumAndItsLogosArePictures) {
  auto services = NewServices();
  // The folder must be set before LoadBranding, which reads the branding from it.
  services->SetProgramFolder(QStringLiteral(KESTRUM_SOURCE_DATA_DIR));
  services->LoadBranding();
  kapi::ComPtr<IKAPIBranding> branding;
  kapi::Check(services->get_Branding(branding.Out()));
  ASSERT_TRUE(branding);
  kapi::BStr name, longName, about;
  kapi::Check(branding->get_AppName(name.Out()));
  kapi::Check(branding->get_AppLongName(longName.Out()));
  kapi::Check(branding->get_AboutInfo(about.Out()));
  EXPECT_EQ(name.Utf8(), "Kestrum");
  EXPECT_EQ(longName.Utf8(), "Kestrum Instant Messenger");
  EXPECT_FALSE(about.Empty());

  // Data() exposes the parsed fields behind the interface values checked above.
  const TBrandingData& data = services->Branding()->Data();
  for (const TBrandLogo& logo : {data.MainLogo, data.AboutLogo}) {
    QFile file(QStringLiteral(KESTRUM_SOURCE_DATA_DIR "/Branding/") + logo.File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << logo.File.toStdString();
    // The first eight bytes must be the PNG file signature, so each logo the branding names is a
    // real image file and not just a name.
    EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8)) << logo.File.toStdString();
  }
  ASSERT_FALSE(data.BrandMenu.isEmpty());
  EXPECT_TRUE(data.BrandMenu[0].Default);
  for (const QString& colour : {data.MenuGradientStart, data.MenuGradientEnd, data.LogoBackground})
    EXPECT_TRUE(BrandingColour(colour).has_value()) << colour.toStdString();
}

TEST_F(BrandingTest, TheBuildCopiesTheBrandingIntoTheProgramFolder) {
  const QString folder = qEnvironmentVariable("KESTRUM_DATA_DIR");
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Branding/branding.xml")));
  // The default program folder is that same path, cleaned and ending in exactly one slash.
  EXPECT_EQ(TKAPIServices::DefaultProgramFolder(), QDir::cleanPath(folder) + QLatin1Char('/'));
}

TEST_F(BrandingTest, EveryChildIsReadAndMissingOnesAreEmptyOrFalse) {
  // The root's name is not checked, and the order of children inside an item does not matter. An
  // appName nested under an unknown element is ignored, as the expected values show.
  WriteFile(Path(QStringLiteral("full.xml")), R"(<?xml version="1.0" encoding="UTF-8"?>
<anyRoot>
  <appName>Brand</appName>
  <appLongName>Brand &amp; Co Messenger</appLongName>
  <aboutInfo>Line</aboutInfo>
  <webLocation>https://brand.example/</webLocation>
  <hideMsgSecurityButton>true</hideMsgSecurityButton>
  <menuGradientStart>$00FF0000</menuGradientStart>
  <menuGradientEnd>clNavy</menuGradientEnd>
  <logoBackground></logoBackground>
  <autoUpdateLimitations>TRUE</autoUpdateLimitations>
  <unknown><appName>not this one</appName></unknown>
  <brandMenu>
    <item><link>https://a.example/</link><caption>A</caption></item>
    <item><caption>B</caption><link>https://b.example/</link><default/></item>
  </brandMenu>
  <hideMenus><item id="Kestrum.Exit"/><item id="Kestrum.About"/></hideMenus>
  <mainLogo transparent="true">main.png</mainLogo>
  <aboutLogo>about.png</aboutLogo>
</anyRoot>)");
  const TBrandingData d = ReadBrandingFile(Path(QStringLiteral("full.xml")));
  EXPECT_EQ(d.AppName, QStringLiteral("Brand"));
  // Entities are decoded, so "&amp;" reads back as "&".
  EXPECT_EQ(d.AppLongName, QStringLiteral("Brand & Co Messenger"));
  EXPECT_EQ(d.AboutInfo, QStringLiteral("Line"));
  EXPECT_EQ(d.WebLocation, QStringLiteral("https://brand.example/"));
  EXPECT_TRUE(d.HideMsgSecurityButton);
  EXPECT_FALSE(d.AutoUpdateLimitations);  // only "true" is true
  // The "$" form lists the bytes in reverse order, so $00FF0000 becomes 0x0000FF. The "cl" names
  // map to fixed values, here navy to 0x000080.
  EXPECT_EQ(BrandingColour(d.MenuGradientStart), 0x0000FFu);
  EXPECT_EQ(BrandingColour(d.MenuGradientEnd), 0x000080u);
  // An empty element gives an empty string, which BrandingColour refuses.
  EXPECT_TRUE(d.LogoBackground.isEmpty());
  ASSERT_EQ(d.BrandMenu.size(), 2);
  EXPECT_EQ(d.BrandMenu[0].Link, QStringLiteral("https://a.example/"));
  EXPECT_FALSE(d.BrandMenu[0].Default);
  EXPECT_EQ(d.BrandMenu[1].Caption, QStringLiteral("B"));
  EXPECT_EQ(d.BrandMenu[1].Link, QStringLiteral("https://b.example/"));
  EXPECT_TRUE(d.BrandMenu[1].Default);
  EXPECT_EQ(d.HideMenus, (QStringList{QStringLiteral("Kestrum.Exit"), QStringLiteral("Kestrum.About")}));
  EXPECT_EQ(d.MainLogo.File, QStringLiteral("main.png"));
  EXPECT_TRUE(d.MainLogo.Transparent);
  EXPECT_EQ(d.AboutLogo.File, QStringLiteral("about.png"));
  // Without the transparent attribute the flag reads as false.
  EXPECT_FALSE(d.AboutLogo.Transparent);

  // A file holding only a root element reads without error and leaves each checked field empty or
  // false.
  WriteFile(Path(QStringLiteral("bare.xml")), "<branding/>");
  const TBrandingData bare = ReadBrandingFile(Path(QStringLiteral("bare.xml")));
  EXPECT_TRUE(bare.AppName.isEmpty());
  EXPECT_FALSE(bare.HideMsgSecurityButton);
  EXPECT_TRUE(bare.BrandMenu.isEmpty());
  EXPECT_TRUE(bare.MainLogo.File.isEmpty());
}

TEST_F(BrandingTest, UnreadableFilesRaise) {
  // Malformed XML, an empty file and a missing file each throw rather than yield empty data.
  WriteFile(Path(QStringLiteral("broken.xml")), "<branding><appName>X</branding>");
  WriteFile(Path(QStringLiteral("empty.xml")), "");
  for (const char* name : {"broken.xml", "empty.xml", "missing.xml"})
    EXPECT_THROW(ReadBrandingFile(Path(QString::fromLatin1(name))), kapi::Error) << name;
  auto services = NewServices();
  // A program folder without branding makes LoadBranding throw as well.
  services->SetProgramFolder(Path(QStringLiteral("nowhere")));
  EXPECT_THROW(services->LoadBranding(), kapi::Error);
}

TEST(BrandingColour, Forms) {
  // In the "$" form the bytes come in reverse order, so $00563412 gives 0x123456 and a short $FF
  // gives 0xFF0000. A nonzero top byte, as in $FF000000, is refused. "cl" names match regardless
  // of case, while bare names, short "#" forms and non-hex digits are refused.
  struct Case {
    const char* text;
    std::optional<std::uint32_t> rgb;
  } cases[] = {
      {"#12AB34", 0x12AB34},  {"$00563412", 0x123456},   {"$FF", 0xFF0000},        {"clWhite", 0xFFFFFF},
      {"CLRED", 0xFF0000},    {"", std::nullopt},        {"#12AB3", std::nullopt}, {"$FF000000", std::nullopt},
      {"blue", std::nullopt}, {"#GGGGGG", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BrandingColour(QString::fromLatin1(c.text)), c.rgb) << c.text;
}

}  // namespace
