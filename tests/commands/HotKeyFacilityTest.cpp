/*
 * Tests the hot-key facility on its own and as installed behind TKAPIServices.
 * CreateHotKeyFacility takes one callback for presses, which receives the index handed out by
 * Register, and one for text reports. Without an X server the facility reports once, naming the
 * offscreen platform, but still hands out distinct indices and takes changes silently.
 * InstallHotKeyFacility must come before RegisterBuiltInHotKeys, whose records map each index back
 * to a built-in hot key's ID.
 */
#include <gtest/gtest.h>

#include "commands/ProgramHotKeys.h"
#include "commands/X11HotKeyFacility.h"
#include "plugins/KAPIServices.h"
#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"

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
  // Even an empty hot key of 0 gets an index of its own, distinct from the first.
  const auto second = facility->Register(0);
  EXPECT_NE(first, second);
  facility->Change(first, TextToHotKey(QStringLiteral("Alt+BackSpace")));
  // A change adds no second report, and since nothing is grabbed, no press ever arrives.
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_TRUE(pressed.empty());
}

}  // namespace

namespace {

class HotKeyServicesTest : public ::testing::Test {
 protected:
  kestrum::test::IsolatedHome home_;
  kapi::ComPtr<TKAPIServices> services_ = kapi::Make<TKAPIServices>();
};

TEST_F(HotKeyServicesTest, BuiltInHotKeysAnswerWithTheirIDs) {
  std::vector<QString> reports, errors, pressed;
  InstallHotKeyFacility(
      *services_, [&](const QString& text) { reports.push_back(text); },
      [&](const QString& text) { errors.push_back(text); });
  EXPECT_EQ(reports.size(), 1u);
  RegisterBuiltInHotKeys(*services_, [&](const QString& id) { pressed.push_back(id); });
  const auto& records = services_->HotKeys();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(HotKeyToText(records[0].HotKey), "Alt+Space");
  EXPECT_EQ(HotKeyToText(records[1].HotKey), "Alt+BackSpace");
  // The second record, Alt+BackSpace, answers with the ID Kestrum.PopupWindow when its index is
  // pressed.
  services_->HotKeyPressed(records[1].Index);
  EXPECT_EQ(pressed, std::vector<QString>{"Kestrum.PopupWindow"});
  EXPECT_TRUE(errors.empty());
}

}  // namespace
