/*
 * Builds a brand menu from branding data with a callback that records each URL it is given, so no
 * link is really opened. The tests check three things: each entry's action passes its own URL to
 * that callback, the entry flagged true becomes the menu's default action, and
 * RunDefaultBrandEntry runs that default. When no entry is flagged, RunDefaultBrandEntry returns
 * false and opens nothing.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "commands/BrandMenu.h"

using namespace kestrum;

namespace {

TEST(BrandMenuTest, EntriesOpenTheirLinksAndTheDefaultRunsOnRequest) {
  TBrandingData branding;
  branding.BrandMenu = {{QStringLiteral("https://example.org/news"), QStringLiteral("News"), false},
                        {QStringLiteral("https://example.org/"), QStringLiteral("Home Page"), true}};
  std::vector<QUrl> opened;
  std::unique_ptr<QMenu> menu(BuildBrandMenu(branding, nullptr, [&](const QUrl& url) { opened.push_back(url); }));
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "News");
  // Only the second entry is flagged, so it must be the default while the actions keep the order
  // of the branding list.
  EXPECT_EQ(menu->defaultAction(), menu->actions()[1]);

  // Triggering the first entry and then running the default must record both URLs in that order,
  // news first and home page second.
  menu->actions()[0]->trigger();
  ASSERT_TRUE(RunDefaultBrandEntry(*menu));
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://example.org/news"), QUrl("https://example.org/")}));
}

TEST(BrandMenuTest, WithoutDefaultEntryNothingRuns) {
  TBrandingData branding;
  branding.BrandMenu = {{QStringLiteral("https://example.org/"), QStringLiteral("Home Page"), false}};
  int opened = 0;
  std::unique_ptr<QMenu> menu(BuildBrandMenu(branding, nullptr, [&](const QUrl&) { ++opened; }));
  EXPECT_FALSE(RunDefaultBrandEntry(*menu));
  EXPECT_EQ(opened, 0);
}

}  // namespace
