// The icon-set manager as plugins see it. Pictures leave as handles: numbers this object hands
// out and the program turns back into pictures. A handle stays valid as long as the object;
// asking twice for the same picture gives the same handle, so callers that never free
// handles (there is no way to) cannot make the table grow without bound.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "Kestrum_TLB.h"
#include "looks/IconSetManager.h"

namespace kestrum {

class TKAPIImageManager : public kapi::Object<IKAPIImageManager> {
 public:
  // The manager must outlive this object.
  explicit TKAPIImageManager(const TIconSetManager& manager) : manager_(manager) {}

  HRESULT get_Icon(VARIANT index, std::uint32_t* value) override;
  HRESULT get_Bitmap(VARIANT index, std::uint32_t* value) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT ImageIndex(BSTR id, std::int32_t* result) override;

  // For the program: handles for its own pictures, and pictures for handles. Handle 0 is none.
  std::uint32_t IconHandle(const QString& id);
  std::uint32_t IconHandleAt(int imageIndex);
  std::uint32_t BitmapHandleAt(int imageIndex);
  // The pictures behind a handle: for an icon every picture of it, for a bitmap one.
  std::optional<QList<QImage>> Resolve(std::uint32_t handle) const;
  QIcon ResolveIcon(std::uint32_t handle) const;  // null for an unknown handle
  QImage ResolveBitmap(std::uint32_t handle) const;

 private:
  std::uint32_t Intern(const QString& key, const QList<QImage>& pictures);

  const TIconSetManager& manager_;
  std::vector<QList<QImage>> pictures_;  // handle - 1 -> pictures
  QHash<QString, std::uint32_t> handles_;
};

}  // namespace kestrum
