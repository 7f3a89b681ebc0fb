// Pictures for commands and menus of components, from the icon-set manager's handles.
#pragma once

#include <QIcon>

#include <cstdint>
#include <functional>

namespace kestrum {

class TKAPIImageManager;

// internal: bitmap is an image index of the icon set; otherwise a bitmap handle the image
// manager gave out, with magenta (0xFF00FF) as its transparent colour. Raises for an index or
// handle that names no picture. The manager must outlive the resolver.
std::function<QIcon(std::uint32_t bitmap, bool internal)> ImageManagerResolver(TKAPIImageManager& images);

}  // namespace kestrum
