// Branding: the names, logos, colours and menus of this build of the program, read from
// "Branding/branding.xml" in the program folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

#include "tlb/KAPI.h"

namespace kestrum {

struct TBrandMenuItem {
  QString Link;
  QString Caption;
  bool Default = false;  // the menu's default entry
};

struct TBrandLogo {
  QString File;  // an image file name in the "Branding" folder
  bool Transparent = false;
};

struct TBrandingData {
  QString AppName;
  QString AppLongName;
  QString AboutInfo;
  QString WebLocation;
  bool HideMsgSecurityButton = false;
  QString MenuGradientStart;
  QString MenuGradientEnd;
  QString LogoBackground;  // empty: the system button-face colour
  bool AutoUpdateLimitations = false;
  QVector<TBrandMenuItem> BrandMenu;
  QStringList HideMenus;  // command IDs hidden after the components are initialised
  TBrandLogo MainLogo;
  TBrandLogo AboutLogo;
};

// Reads a branding document; a missing child reads as empty text or false. Raises kapi::Error
// when the file cannot be opened or is not well-formed XML.
TBrandingData ReadBrandingFile(const QString& fileName);

// A colour text of the branding file as 0xRRGGBB: "#RRGGBB", the classic "$00BBGGRR" and a
// few colour names ("clNavy", "clWhite"...). Empty or unknown text gives nothing.
std::optional<std::uint32_t> BrandingColour(const QString& text);

class TBranding final : public kapi::Object<IKAPIBranding> {
 public:
  explicit TBranding(TBrandingData data) : data_(std::move(data)) {}
  const TBrandingData& Data() const { return data_; }

  HRESULT get_AppName(BSTR* value) override;
  HRESULT get_AppLongName(BSTR* value) override;
  HRESULT get_AboutInfo(BSTR* value) override;

 private:
  TBrandingData data_;
};

}  // namespace kestrum
