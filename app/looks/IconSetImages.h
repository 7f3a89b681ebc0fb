// Turning the graphics of an icon set into pictures of the shared image list.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace kestrum {

// The picture formats an icon's "graphic" may name.
enum class TGraphicFormat { IconFile, MaskedBitmap, Png };
std::optional<TGraphicFormat> GraphicFormatFromType(const QString& mimeType);

struct TLoadedGraphic {
  QImage listImage;          // square, TIconSetImages::kSize pixels, ARGB with alpha
  QList<QImage> iconFrames;  // every picture of an icon file, as the file holds them
};

namespace TIconSetImages {
constexpr int kSize = 16;
// None when the data does not decode in the given format.
std::optional<TLoadedGraphic> Load(const QByteArray& data, TGraphicFormat format);
// A picture scaled down (never up) to fit the list size, centred on a transparent square.
QImage FitToList(const QImage& image);
// Every pure magenta (FF00FF) pixel made transparent.
QImage MaskMagenta(const QImage& image);
// The transparent picture drawn when nothing is found.
const QImage& Blank();
}  // namespace TIconSetImages

}  // namespace kestrum
