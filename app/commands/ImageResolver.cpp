/*
 * Wraps the image manager in a closure that turns a component's picture number into an icon. The
 * number is read either as an icon-set index or as a bitmap handle, and magenta is keyed out of
 * bitmaps.
 */
#include "commands/ImageResolver.h"

#include <QBitmap>
#include <QPixmap>

#include <string>

#include "kapi/Kapi.h"
#include "looks/ImageManager.h"

namespace kestrum {

std::function<QIcon(std::uint32_t, bool)> ImageManagerResolver(TKAPIImageManager& images) {
  return [&images](std::uint32_t bitmap, bool internal) {
    if (internal) {
      // Indices above INT32_MAX become handle 0 instead of being passed on as negative ints.
      const std::uint32_t handle =
          bitmap <= static_cast<std::uint32_t>(INT32_MAX) ? images.IconHandleAt(static_cast<int>(bitmap)) : 0;
      const QIcon icon = images.ResolveIcon(handle);
      if (icon.isNull()) throw kapi::Error("No icon has the image index " + std::to_string(bitmap), E_INVALIDARG);
      return icon;
    }
    const QImage image = images.ResolveBitmap(bitmap);
    if (image.isNull()) throw kapi::Error("Not a valid bitmap handle: " + std::to_string(bitmap), E_INVALIDARG);
    QPixmap pixmap = QPixmap::fromImage(image);
    // Only pixels of exactly 0xFF00FF become transparent through the mask.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(0xFF, 0x00, 0xFF), Qt::MaskInColor));
    return QIcon(pixmap);
  };
}

}  // namespace kestrum
