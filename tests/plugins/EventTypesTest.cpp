/*
 * Tests the event type collection and the table of Kestrum event types. The fixture fills a
 * TKAPIEventTypes with three entries, two of which share an ID. Item looks an entry up through
 * get_Item with a VARIANT index and returns the found type's name together with the HRESULT. The
 * cases show that integer indexes select by position and fail when out of range. String indexes
 * select the last entry with a case-sensitively matching ID, and other variant types succeed with
 * no result.
 */
#include <gtest/gtest.h>

#include "events/EventTypes.h"

using namespace kestrum;

namespace {

// Builds a type from a Latin-1 ID and name and keeps the remaining constructor arguments fixed.
kapi::ComPtr<TKAPIEventType> Type(const char* id, const char* name) {
  return kapi::Make<TKAPIEventType>(QString::fromLatin1(id), QString::fromLatin1(name), QString(), 0, true);
}

class EventTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Order matters: the duplicate ID comes last, so lookups by that ID can be checked to return
    // the later entry.
    for (const auto& t :
         {Type("Kestrum.Message", "first"), Type("Kestrum.ChatMsg", "chat"), Type("Kestrum.Message", "second")})
      kapi::Check(types_->Add(t.Get()));
  }

  // Item(index): the name of the type found ("" for nil) and the status.
  std::pair<std::string, HRESULT> Item(const VARIANT& index) {
    kapi::ComPtr<IKAPIEventType> type;
    const HRESULT hr = types_->get_Item(index, type.Out());
    kapi::BStr name;
    if (type) kapi::Check(type->get_Name(name.Out()));
    return {name.Utf8(), hr};
  }

  kapi::ComPtr<TKAPIEventTypes> types_ = kapi::Make<TKAPIEventTypes>();
};

TEST_F(EventTypesTest, ItemSelectsByPositionOrByIDWithTheLastMatch) {
  // A 16-bit integer variant, showing that position lookups accept VT_I2 as well as 32-bit
  // integers.
  kapi::Variant i2;
  i2.vt = VT_I2;
  i2.iVal = 1;
  struct Case {
    const char* label;
    kapi::Variant index;
    std::string name;
    bool ok;
  } cases[] = {
      {"position 0", kapi::Variant(std::int32_t{0}), "first", true},
      {"short position", i2, "chat", true},
      {"position 2", kapi::Variant(std::int32_t{2}), "second", true},
      {"position 3", kapi::Variant(std::int32_t{3}), "", false},
      {"position -1", kapi::Variant(std::int32_t{-1}), "", false},
      {"shared ID", kapi::Variant(std::u16string_view(u"Kestrum.Message")), "second", true},
      {"unique ID", kapi::Variant(std::u16string_view(u"Kestrum.ChatMsg")), "chat", true},
      {"unregistered ID", kapi::Variant(std::u16string_view(u"Kestrum.SMS")), "", true},
      {"ID in other case", kapi::Variant(std::u16string_view(u"kestrum.chatmsg")), "", true},
      {"empty", kapi::Variant(), "", true},
      {"double", kapi::Variant(0.0), "", true},
  };
  for (const auto& c : cases) {
    const auto [name, hr] = Item(c.index);
    EXPECT_EQ(name, c.name) << c.label;
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << c.label;
  }
  // The lookups added nothing: the count is still the three entries from SetUp.
  std::int32_t count = 0;
  kapi::Check(types_->get_Count(&count));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(FAILED(types_->Add(nullptr)));
}

TEST(KestrumEventTypes, BuiltInTypesComeFirstInRegistrationOrder) {
  std::vector<std::u16string> builtIn, others;
  // Splits the table by the BuiltIn flag while keeping its order, so the comparisons below check
  // order as well as membership.
  for (const auto& info : KestrumEventTypes()) (info.BuiltIn ? builtIn : others).emplace_back(info.ID);
  EXPECT_EQ(builtIn, (std::vector<std::u16string>{u"Kestrum.Message", u"Kestrum.ChatMsg", u"Kestrum.Headline",
                                                  u"Kestrum.SysMessage", u"Kestrum.AuthRequest", u"Kestrum.SubApproved",
                                                  u"Kestrum.SubDenied", u"Kestrum.FileTrans"}));
  EXPECT_EQ(others, (std::vector<std::u16string>{u"Kestrum.SMS"}));
  ASSERT_NE(FindKestrumEventType(QStringLiteral("Kestrum.AuthRequest")), nullptr);
  EXPECT_EQ(std::u16string(FindKestrumEventType(QStringLiteral("Kestrum.AuthRequest"))->SoundID), u"");
  EXPECT_EQ(FindKestrumEventType(QStringLiteral("Kestrum.Nothing")), nullptr);
}

}  // namespace
