/*
 * Hands plugins numeric handles for icon-set pictures and turns handles back into pictures. Intern
 * keys each picture list by a text key and returns the existing handle when a key repeats.
 * Otherwise it appends the list and uses the new size as the handle, so handles start at 1 and 0
 * stays free for none. The getters run inside kapi::Guard, read an index variant as a number or an
 * icon ID, and pass it on to the handle makers.
 */
#include "looks/ImageManager.h"

#include <QPixmap>

#include "kapi/QtString.h"
#include "looks/IconSetImages.h"

namespace kestrum {

namespace {

// The integer an index variant holds, or none for a text (and a failure for anything else).
std::optional<std::int64_t> IntegerIndex(const VARIANT& index) {
  // Signed integers of every width and unsigned bytes all widen to a 64-bit value; any other
  // variant type throws with E_INVALIDARG.
  switch (index.vt) {
    case VT_I2:
      return index.iVal;
    case VT_I4:
      return index.lVal;
    case VT_I8:
      return index.llVal;
    case VT_UI1:
      return index.bVal;
    case VT_BSTR:
      return std::nullopt;
    default:
      throw kapi::Error("Image index must be a number or an icon ID", E_INVALIDARG);
  }
}

}  // namespace

std::uint32_t TKAPIImageManager::Intern(const QString& key, const QList<QImage>& pictures) {
  if (const auto it = handles_.constFind(key); it != handles_.cend()) return *it;
  pictures_.push_back(pictures);
  const auto handle = static_cast<std::uint32_t>(pictures_.size());
  handles_.insert(key, handle);
  return handle;
}

std::uint32_t TKAPIImageManager::IconHandleAt(int imageIndex) {
  if (imageIndex < 0 || imageIndex >= manager_.ImageCount()) return 0;
  return Intern(QStringLiteral("icon:%1").arg(imageIndex), {manager_.ImageAt(imageIndex)});
}

// The key prefix differs from IconHandleAt's, so image 5 gets one handle as an icon and another as
// a bitmap.
std::uint32_t TKAPIImageManager::BitmapHandleAt(int imageIndex) {
  if (imageIndex < 0 || imageIndex >= manager_.ImageCount()) return 0;
  return Intern(QStringLiteral("bitmap:%1").arg(imageIndex), {manager_.ImageAt(imageIndex)});
}

std::uint32_t TKAPIImageManager::IconHandle(const QString& id) {
  const TIconDef* icon = manager_.FindIcon(id);
  // An icon with its own frames is keyed by its definition's address as well as its ID. An icon
  // with only an image index shares the icon:N handle. An unknown ID falls back to one shared
  // blank picture.
  if (icon && !icon->iconFrames.isEmpty())
    return Intern(QStringLiteral("frames:%1:%2").arg(reinterpret_cast<quintptr>(icon)).arg(id), icon->iconFrames);
  if (icon && icon->imageIndex >= 0) return IconHandleAt(icon->imageIndex);
  return Intern(QStringLiteral("blank"), {TIconSetImages::Blank()});
}

std::optional<QList<QImage>> TKAPIImageManager::Resolve(std::uint32_t handle) const {
  // With three lists interned, handle 3 reads pictures_[2], while handles 0 and 4 give none.
  if (handle == 0 || handle > pictures_.size()) return std::nullopt;
  return pictures_[handle - 1];
}

QIcon TKAPIImageManager::ResolveIcon(std::uint32_t handle) const {
  QIcon icon;
  if (const auto pictures = Resolve(handle))
    for (const QImage& picture : *pictures) icon.addPixmap(QPixmap::fromImage(picture));
  return icon;
}

QImage TKAPIImageManager::ResolveBitmap(std::uint32_t handle) const {
  const auto pictures = Resolve(handle);
  return pictures && !pictures->isEmpty() ? pictures->front() : QImage();
}

HRESULT TKAPIImageManager::get_Icon(VARIANT index, std::uint32_t* value) {
  return kapi::Guard([&] {
    kapi::OutSlot(value);
    // A number outside the image range gives 0. An ID never does, because IconHandle falls back to
    // the blank picture.
    const auto number = IntegerIndex(index);
    if (number)
      *value = *number >= 0 && *number < manager_.ImageCount() ? IconHandleAt(static_cast<int>(*number)) : 0;
    else
      *value = IconHandle(kapi::ToQString(index.bstrVal));
  });
}

HRESULT TKAPIImageManager::get_Bitmap(VARIANT index, std::uint32_t* value) {
  return kapi::Guard([&] {
    kapi::OutSlot(value);
    const auto number = IntegerIndex(index);
    // An ID is first turned into an image index, and an index out of range gives handle 0, unlike
    // get_Icon's blank fallback.
    const std::int64_t imageIndex = number ? *number : manager_.ImageIndex(kapi::ToQString(index.bstrVal));
    *value = imageIndex >= 0 && imageIndex < manager_.ImageCount() ? BitmapHandleAt(static_cast<int>(imageIndex)) : 0;
  });
}

HRESULT TKAPIImageManager::get_Count(std::int32_t* value) {
  return kapi::Guard([&] {
    kapi::OutSlot(value);
    *value = manager_.ImageCount();
  });
}

HRESULT TKAPIImageManager::ImageIndex(BSTR id, std::int32_t* result) {
  return kapi::Guard([&] {
    kapi::OutSlot(result);
    *result = manager_.ImageIndex(kapi::ToQString(id));
  });
}

}  // namespace kestrum
