/*
 * Decodes icon-set graphics into the shared list's 16-pixel square pictures. GraphicFormatFromType
 * maps a graphic's MIME type to a format, Load decodes the bytes in that format, and every result
 * passes through FitToList. Magenta masking applies only to bitmaps, and icon files also keep
 * their full frames for building a QIcon.
 */
#include "looks/IconSetImages.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace kestrum {

std::optional<TGraphicFormat> GraphicFormatFromType(const QString& mimeType) {
  // Trimmed and lower-cased, so " IMAGE/PNG " is recognised; any other type yields none, and the
  // caller then leaves the icon without a picture.
  const QString type = mimeType.trimmed().toLower();
  if (type == QLatin1String("image/x-icon")) return TGraphicFormat::IconFile;
  if (type == QLatin1String("image/x-bitmap")) return TGraphicFormat::MaskedBitmap;
  if (type == QLatin1String("image/png")) return TGraphicFormat::Png;
  return std::nullopt;
}

namespace TIconSetImages {

QImage FitToList(const QImage& image) {
  QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // List-sized images skip the painter, and only larger ones are scaled. A 32x16 picture becomes
  // 16x8 and is drawn 4 pixels down, while a 10x10 one keeps its size at offset 3.
  if (source.width() == kSize && source.height() == kSize) return source;
  if (source.width() > kSize || source.height() > kSize)
    source = source.scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage square(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  painter.drawImage((kSize - source.width()) / 2, (kSize - source.height()) / 2, source);
  painter.end();
  return square;
}

QImage MaskMagenta(const QImage& image) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] & 0x00FFFFFFu) == 0x00FF00FFu) line[x] = 0;
  }
  return out;
}

namespace {
// The frame an image list of kSize pixels would take: exactly that size, else the
// smallest larger one, else the largest.
QImage PickListFrame(const QList<QImage>& frames) {
  const QImage* best = nullptr;
  auto score = [](const QImage& f) {
    const int side = std::max(f.width(), f.height());
    // For frames of 8, 32 and 48 pixels the scores are 1008, 16 and 32, so the 32 wins. An exact
    // 16 scores 0, and a smaller frame always loses to any frame of at least list size.
    return side >= kSize ? side - kSize : 1000 + (kSize - side);
  };
  for (const QImage& frame : frames)
    if (!best || score(frame) < score(*best)) best = &frame;
  return best ? *best : QImage();
}
}  // namespace

std::optional<TLoadedGraphic> Load(const QByteArray& data, TGraphicFormat format) {
  TLoadedGraphic graphic;
  switch (format) {
    case TGraphicFormat::IconFile: {
      QBuffer buffer;
      buffer.setData(data);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer, "ico");
      // A reader that reports no count still gets one read attempt. A failed jump stops the loop,
      // and frames that do not decode are skipped.
      const int count = std::max(1, reader.imageCount());
      for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage frame = reader.read();
        if (!frame.isNull()) graphic.iconFrames << frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      }
      if (graphic.iconFrames.isEmpty()) return std::nullopt;
      graphic.listImage = FitToList(PickListFrame(graphic.iconFrames));
      return graphic;
    }
    case TGraphicFormat::MaskedBitmap: {
      // Unlike the PNG case, the format is guessed from the data itself.
      const QImage image = QImage::fromData(data);
      if (image.isNull()) return std::nullopt;
      graphic.listImage = FitToList(MaskMagenta(image));
      return graphic;
    }
    case TGraphicFormat::Png: {
      const QImage image = QImage::fromData(data, "PNG");
      if (image.isNull()) return std::nullopt;
      graphic.listImage = FitToList(image);
      return graphic;
    }
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

const QImage& Blank() {
  static const QImage blank = [] {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }();
  return blank;
}

}  // namespace TIconSetImages

}  // namespace kestrum
