/*
 * Reads the branding XML into a TBrandingData value and exposes some of its names through
 * TBranding's COM getters. ReadBrandingFile walks the document element's children with
 * ForEachChild and acts on each element's name. Nested lists get a second ForEachChild pass, and
 * logos and menu items go to small readers that each leave the reader on their element's end tag.
 * BrandingColour turns the colour texts kept in that data into 0xRRGGBB values.
 */
#include "plugins/Branding.h"

#include <QFile>
#include <QXmlStreamReader>

#include <array>

#include "kapi/QtString.h"

namespace kestrum {

namespace {

// Only the exact lower-case word counts after trimming: " true " is true, while "True", "yes" and
// "1" all read as false.
bool IsTrue(const QString& text) { return text.trimmed() == QLatin1String("true"); }

// Reads the children of the current element, calling onChild for each; the reader ends on
// the element's end tag.
template <class F>
void ForEachChild(QXmlStreamReader& xml, F&& onChild) {
  while (xml.readNextStartElement()) onChild();
}

TBrandLogo ReadLogo(QXmlStreamReader& xml) {
  TBrandLogo logo;
  // The attribute is read before readElementText, which moves the reader to the end tag. An absent
  // attribute gives empty text and so false.
  logo.Transparent = IsTrue(xml.attributes().value(QLatin1String("transparent")).toString());
  logo.File = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
  return logo;
}

TBrandMenuItem ReadMenuItem(QXmlStreamReader& xml) {
  TBrandMenuItem item;
  ForEachChild(xml, [&] {
    const auto name = xml.name();
    if (name == QLatin1String("link")) {
      item.Link = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    } else if (name == QLatin1String("caption")) {
      // The link is trimmed but the caption keeps its spacing.
      item.Caption = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else {
      // A <default> child marks the item whatever its content. It and any unknown child are
      // skipped so the loop resumes at the next sibling.
      if (name == QLatin1String("default")) item.Default = true;
      xml.skipCurrentElement();
    }
  });
  return item;
}

}  // namespace

TBrandingData ReadBrandingFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw kapi::Error("Cannot open " + fileName.toStdString());
  QXmlStreamReader xml(&file);
  TBrandingData data;
  // An empty or non-XML file fails here. The root's own name is never checked; only its children
  // are read.
  if (!xml.readNextStartElement()) throw kapi::Error("No document element in " + fileName.toStdString());
  ForEachChild(xml, [&] {
    const auto name = xml.name();
    // Call this once per element, because readElementText consumes it. IncludeChildElements folds
    // the text of nested markup in rather than failing on it.
    const auto text = [&] { return xml.readElementText(QXmlStreamReader::IncludeChildElements); };
    if (name == QLatin1String("appName")) {
      data.AppName = text().trimmed();
    } else if (name == QLatin1String("appLongName")) {
      data.AppLongName = text().trimmed();
    } else if (name == QLatin1String("aboutInfo")) {
      data.AboutInfo = text().trimmed();
    } else if (name == QLatin1String("webLocation")) {
      data.WebLocation = text().trimmed();
    } else if (name == QLatin1String("hideMsgSecurityButton")) {
      data.HideMsgSecurityButton = IsTrue(text());
    } else if (name == QLatin1String("menuGradientStart")) {
      data.MenuGradientStart = text().trimmed();
    } else if (name == QLatin1String("menuGradientEnd")) {
      data.MenuGradientEnd = text().trimmed();
    } else if (name == QLatin1String("logoBackground")) {
      data.LogoBackground = text().trimmed();
    } else if (name == QLatin1String("autoUpdateLimitations")) {
      data.AutoUpdateLimitations = IsTrue(text());
    } else if (name == QLatin1String("brandMenu")) {
      ForEachChild(xml, [&] {
        if (xml.name() == QLatin1String("item"))
          data.BrandMenu.push_back(ReadMenuItem(xml));
        else
          xml.skipCurrentElement();
      });
    } else if (name == QLatin1String("hideMenus")) {
      ForEachChild(xml, [&] {
        if (xml.name() == QLatin1String("item")) {
          // Items with no id attribute, or an empty one, are dropped. Every item is skipped either
          // way so the next readNextStartElement starts at its sibling.
          const QString id = xml.attributes().value(QLatin1String("id")).toString();
          if (!id.isEmpty()) data.HideMenus.push_back(id);
        }
        xml.skipCurrentElement();
      });
    } else if (name == QLatin1String("mainLogo")) {
      data.MainLogo = ReadLogo(xml);
    } else if (name == QLatin1String("aboutLogo")) {
      data.AboutLogo = ReadLogo(xml);
    } else {
      xml.skipCurrentElement();
    }
  });
  // A parse error ends the ForEachChild loops early, so it is checked once here. Until then, data
  // holds whatever had been read.
  if (xml.hasError())
    throw kapi::Error("Cannot read " + fileName.toStdString() + ": " + xml.errorString().toStdString());
  return data;
}

std::optional<std::uint32_t> BrandingColour(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  // Example: "#336699" parses its six hex digits to 0x336699. A bad digit leaves ok false and
  // falls through to the name table, which then gives nothing.
  if (t.size() == 7 && t.startsWith(QLatin1Char('#'))) {
    const std::uint32_t rgb = t.mid(1).toUInt(&ok, 16);
    if (ok) return rgb;
  } else if (t.size() >= 2 && t.startsWith(QLatin1Char('$')) && t.size() <= 9) {
    // Up to eight hex digits in blue-green-red order. "$00FF8000" has blue 0xFF, green 0x80 and
    // red 0x00, and is swapped to 0x0080FF.
    const std::uint32_t bgr = t.mid(1).toUInt(&ok, 16);
    // A high byte names a system colour, which has no fixed value.
    if (ok && (bgr >> 24) == 0) return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  }
  struct Named {
    const char* name;
    std::uint32_t rgb;
  };
  static constexpr std::array kNames{
      Named{"clBlack", 0x000000}, Named{"clMaroon", 0x800000},  Named{"clGreen", 0x008000},
      Named{"clOlive", 0x808000}, Named{"clNavy", 0x000080},    Named{"clPurple", 0x800080},
      Named{"clTeal", 0x008080},  Named{"clGray", 0x808080},    Named{"clSilver", 0xC0C0C0},
      Named{"clRed", 0xFF0000},   Named{"clLime", 0x00FF00},    Named{"clYellow", 0xFFFF00},
      Named{"clBlue", 0x0000FF},  Named{"clFuchsia", 0xFF00FF}, Named{"clAqua", 0x00FFFF},
      Named{"clWhite", 0xFFFFFF},
  };
  // Names match in any letter case, so "CLNAVY" gives 0x000080. Empty text matches no branch and
  // no name, and gives nothing.
  for (const auto& n : kNames)
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.rgb;
  return std::nullopt;
}

// Each getter hands its field to kapi::Return inside kapi::Guard, which produces the HRESULT the
// method returns.
HRESULT TBranding::get_AppName(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(data_.AppName, value); });
}

HRESULT TBranding::get_AppLongName(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(data_.AppLongName, value); });
}

HRESULT TBranding::get_AboutInfo(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(data_.AboutInfo, value); });
}

}  // namespace kestrum
