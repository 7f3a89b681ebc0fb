/*
 * Checks that ImageManagerResolver, over the image manager for the shipped icon set, turns either
 * an icon index (flag true) or a bitmap handle from BitmapHandleAt (flag false) into an image, and
 * throws kapi::Error for an index at or past ImageCount or for an unknown handle.
 */
#include <gtest/gtest.h>

#include "commands/ImageResolver.h"
#include "core/Paths.h"
#include "kapi/Kapi.h"
#include "looks/ImageManager.h"

using namespace kestrum;

namespace {

// The shipped icon set behind the image manager, as commands of components see it.
TEST(ImageResolverTest, IconSetIndexesAndBitmapHandlesOfTheImageManager) {
  TIconSetManager icons;
  icons.Load(Paths::ProgramDir());
  ASSERT_GT(icons.ImageCount(), 19);
  TKAPIImageManager images(icons);
  const auto resolve = ImageManagerResolver(images);

  EXPECT_FALSE(resolve(19, true).isNull());
  EXPECT_THROW(resolve(static_cast<std::uint32_t>(icons.ImageCount()), true), kapi::Error);
  EXPECT_THROW(resolve(0xFFFFFFFFu, true), kapi::Error);

  const std::uint32_t handle = images.BitmapHandleAt(19);
  ASSERT_NE(handle, 0u);
  EXPECT_FALSE(resolve(handle, false).isNull());
  EXPECT_THROW(resolve(handle + 1000, false), kapi::Error);
}

}  // namespace
