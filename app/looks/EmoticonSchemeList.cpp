/*
 * Builds the list of emoticon schemes from the program's Emoticons folder. The folder itself and
 * each subfolder, in case-insensitive name order, are tried as a scheme by reading and parsing its
 * icondef.xml. A folder whose file is missing or does not parse is skipped. Otherwise its details,
 * authors and icons become a TEmoticonScheme owned by schemes_, each icon with its picture, an
 * optional wave sound and its texts, default first. SelectCurrent then picks a scheme by name for
 * current_.
 */
#include "looks/EmoticonSchemeList.h"

#include <QDir>
#include <QFileInfo>

#include "looks/IconSetPackage.h"
#include "looks/IconSetXml.h"

namespace kestrum {

namespace {

QImage LoadPicture(const TFolderPackage& place, const TIconDefElement& graphic) {
  const QString type = graphic.Attribute(QStringLiteral("type")).trimmed().toLower();
  // Only these three MIME types are read; any other type gives a null picture without reading the
  // file.
  const char* format = type == QLatin1String("image/bmp")   ? "BMP"
                       : type == QLatin1String("image/gif") ? "GIF"
                       : type == QLatin1String("image/png") ? "PNG"
                                                            : nullptr;
  const auto data = format ? place.Read(graphic.text.trimmed()) : std::nullopt;
  if (!data) return {};
  const QImage picture = QImage::fromData(*data, format);
  // Transparency of GIF and PNG pictures is kept as an alpha channel.
  return picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

void TEmoticonSchemeList::Load(const QString& programDir) {
  const QString root = programDir + QStringLiteral("/Emoticons");
  if (!QFileInfo(root).isDir()) return;
  // The folder itself is looked at once (the listing's "." and ".." entries would load a scheme
  // placed there twice).
  LoadScheme(root);
  const QDir dir(root);
  for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    LoadScheme(dir.filePath(entry));
}

bool TEmoticonSchemeList::LoadScheme(const QString& folder) {
  const TFolderPackage place(QFileInfo(folder).absoluteFilePath());
  const auto xml = place.Read(QStringLiteral("icondef.xml"));
  const auto root = xml ? ParseIconDefXml(*xml) : std::nullopt;
  if (!root) return false;

  auto scheme = std::make_unique<TEmoticonScheme>();
  scheme->folder = place.Place();
  scheme->name = root->ChildText(QStringLiteral("name"));
  scheme->version = root->ChildText(QStringLiteral("version"));
  scheme->description = root->ChildText(QStringLiteral("description"));
  scheme->creation = root->ChildText(QStringLiteral("creation"));
  for (const TIconDefElement& child : root->children) {
    if (child.name == QLatin1String("author")) {
      scheme->authors << child.text.trimmed();
    } else if (child.name == QLatin1String("icon")) {
      TEmoticon emoticon;
      if (const TIconDefElement* graphic = child.Child(QStringLiteral("graphic")))
        emoticon.picture = LoadPicture(place, *graphic);
      if (const TIconDefElement* sound = child.Child(QStringLiteral("sound"))) {
        const QString type = sound->Attribute(QStringLiteral("type"));
        if (type != QLatin1String("audio/x-wav")) {
          Report(QStringLiteral("Sound type: %1 is not currently supported for emoticons.").arg(type));
        } else if (const auto name = NormalisePackageName(sound->text)) {
          // A sound the package cannot resolve still gets a path under the scheme's folder, built
          // from the normalised name.
          emoticon.sound = place.Resolve(*name).value_or(place.Place() + QLatin1Char('/') + *name);
        }
      }
      for (const TIconDefElement& text : child.children) {
        // An empty text would match between every two characters of a message.
        if (text.name != QLatin1String("text") || text.text.isEmpty()) continue;
        // Example: texts ":)" then ":-)", with default="true" on the second, give [":-)", ":)"],
        // so DefaultText is ":-)".
        if (text.Attribute(QStringLiteral("default")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
          emoticon.texts.prepend(text.text);
        else
          emoticon.texts.append(text.text);
      }
      scheme->emoticons.push_back(std::move(emoticon));
    }
  }
  schemes_.push_back(std::move(scheme));
  return true;
}

TEmoticonScheme* TEmoticonSchemeList::Scheme(int index) const {
  // Any index outside 0..Count()-1, negative ones included, gives null instead of throwing.
  return index >= 0 && index < Count() ? schemes_[static_cast<size_t>(index)].get() : nullptr;
}

void TEmoticonSchemeList::SelectCurrent(const QString& name) {
  current_ = nullptr;
  for (const auto& scheme : schemes_)
    if (scheme->name == name) {
      current_ = scheme.get();
      return;
    }
  // When no scheme has that name, the first loaded is chosen, which is the root folder's when it
  // held one; with no schemes, current_ stays null.
  if (!schemes_.empty()) current_ = schemes_.front().get();
}

}  // namespace kestrum
