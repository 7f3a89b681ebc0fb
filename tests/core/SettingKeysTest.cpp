/*
 * Checks the table of setting keys that TSettings saves and loads for its simple values. Each
 * TSettingKey pairs an element name with a variant member pointer into TSettings, of type bool,
 * int, uint8_t or QString. The tests walk every group in kGroups to check three things: that no
 * element name repeats, that every member survives a Save and a Load, and that a file without the
 * sections gives each key's default.
 */
#include "core/SettingKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"

using namespace kestrum;

namespace {

// Merges several lambdas into one visitor for std::visit, so the call operator matching the
// member-pointer type held in key.member is chosen.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The groups every test here walks; keys in a group left out of this list would go unchecked.
constexpr TSettingGroup kGroups[] = {TSettingGroup::Remote, TSettingGroup::LocalHead, TSettingGroup::LocalIconSet,
                                     TSettingGroup::LocalConnection, TSettingGroup::LocalTail};

class SettingKeysTest : public ::testing::Test {
 protected:
  SettingKeysTest() {
    where_.appName = "Kestrum";
    where_.dataDir = home_.MakeDir("data/Kestrum");
    where_.programDir = home_.MakeDir("program");
    where_.autostartEntry = home_.Path("config/autostart/kestrum.desktop");
    where_.programFile = "/opt/kestrum/kestrum";
  }

  kestrum::test::IsolatedHome home_;
  TSettings::Locations where_;
};

TEST(SettingKeys, EachElementIsDeclaredOnce) {
  std::set<std::string> names;
  for (const TSettingGroup group : kGroups)
    for (const TSettingKey& key : SettingKeys(group)) EXPECT_TRUE(names.insert(key.name).second) << key.name;
  // The lower bound makes sure the uniqueness loop really ran over a full table, rather than
  // passing on empty groups.
  EXPECT_GT(names.size(), 50u);
}

TEST_F(SettingKeysTest, EveryKeyIsWrittenAndReadBack) {
  TSettings out(where_);
  int n = 0;
  for (const TSettingGroup group : kGroups) {
    for (const TSettingKey& key : SettingKeys(group)) {
      ++n;  // a value of its own per key, so two keys sharing an element would show
      // Ints get 1000 plus n, uint8_t members get n cast to eight bits, and strings get text with
      // markup characters in it. Booleans can only be set to true, so for them a shared element
      // would not show.
      std::visit(Overloaded{[&](bool TSettings::*member) { out.*member = true; },
                            [&](int TSettings::*member) { out.*member = 1000 + n; },
                            [&](std::uint8_t TSettings::*member) { out.*member = static_cast<std::uint8_t>(n); },
                            [&](QString TSettings::*member) { out.*member = QStringLiteral("value <%1> &").arg(n); }},
                 key.member);
    }
  }
  out.Save();

  TSettings in(where_);
  in.Load();
  for (const TSettingGroup group : kGroups) {
    for (const TSettingKey& key : SettingKeys(group)) {
      // A generic lambda suits every member type here, comparing each reloaded value with the one
      // written.
      std::visit([&](auto member) { EXPECT_EQ(in.*member, out.*member) << key.name; }, key.member);
    }
  }
}

TEST_F(SettingKeysTest, AFileWithoutTheSectionsGivesTheDefaults) {
  home_.WriteFile("data/Kestrum/Config.xml", "<settings/>");
  TSettings in(where_);
  in.Load();
  for (const TSettingGroup group : kGroups) {
    for (const TSettingKey& key : SettingKeys(group)) {
      // The defaults are checked per type: booleans false, strings empty, and ints and uint8_t
      // members the key's defaultNumber.
      std::visit(
          Overloaded{[&](bool TSettings::*member) { EXPECT_FALSE(in.*member) << key.name; },
                     [&](int TSettings::*member) { EXPECT_EQ(in.*member, key.defaultNumber) << key.name; },
                     [&](std::uint8_t TSettings::*member) { EXPECT_EQ(in.*member, key.defaultNumber) << key.name; },
                     [&](QString TSettings::*member) { EXPECT_TRUE((in.*member).isEmpty()) << key.name; }},
          key.member);
    }
  }
  // sysListHeight is checked outright because its default is 130, not zero.
  EXPECT_EQ(in.sysListHeight, 130);
}

}  // namespace
