#include <gtest/gtest.h>

#include "commands/X11HotKeyFacility.h"

using namespace kestrum;

namespace {

// The tests run offscreen: no X11, so the program is told once and goes on without grabs.
TEST(HotKeyFacilityTest, WithoutX11TheProgramIsToldOnceAndIndicesStillComeOut) {
  std::vector<QString> reports;
  std::vector<std::uint16_t> pressed;
  auto facility = CreateHotKeyFacility([&](std::uint16_t index) { pressed.push_back(index); },
                                       [&](const QString& text) { reports.push_back(text); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].contains(QStringLiteral("offscreen"))) << reports[0].toStdString();
  const auto first = facility->Register(TextToHotKey(QStringLiteral("Alt+Space")));
  const auto second = facility->Register(0);
  EXPECT_NE(first, second);
  facility->Change(first, TextToHotKey(QStringLiteral("Alt+BackSpace")));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_TRUE(pressed.empty());
}

}  // namespace
