/*
 * Tests hot key text parsing and formatting, and hot key registration in TKAPIServices.
 * TextToHotKey must accept modifiers in any order and any case, and it must return 0 for
 * incomplete, unknown or out-of-range texts. HotKeyToText must give back the canonical text of a
 * code. RecordingFacility replaces the facility, so the test sees each re-grab as an index and
 * code pair, and PressLog records which callback each press reaches.
 */
#include "PluginTestEnvironment.h"

namespace {

TEST(HotKeyText, ParsesModifiersAndKeyNames) {
  struct Case {
    const char* text;
    THotKeyCode code;
  } cases[] = {
      {"Alt+Space", MakeHotKey(hkmAlt, 0x20)},
      {"Alt+BackSpace", MakeHotKey(hkmAlt, 0x08)},
      {"alt+backspace", MakeHotKey(hkmAlt, 0x08)},
      {"Ctrl+Shift+A", MakeHotKey(hkmCtrl | hkmShift, 'A')},
      {"Shift+Ctrl+a", MakeHotKey(hkmCtrl | hkmShift, 'A')},
      {"Win+Alt+F12", MakeHotKey(hkmWin | hkmAlt, 0x7B)},
      {"F24", MakeHotKey(0, 0x87)},
      {"Ctrl+7", MakeHotKey(hkmCtrl, '7')},
      {"Ctrl+Num 5", MakeHotKey(hkmCtrl, 0x65)},
      {"Ctrl+Num +", MakeHotKey(hkmCtrl, 0x6B)},
      {"Alt+PgDn", MakeHotKey(hkmAlt, 0x22)},
      {"Alt+Del", MakeHotKey(hkmAlt, 0x2E)},
      {"Space", MakeHotKey(0, 0x20)},
      {"", 0},
      {"Alt", 0},
      {"Alt+", 0},
      {"Ctrl+Shift", 0},
      {"Hyper+A", 0},
      {"Alt+Spacebar", 0},
      {"F0", 0},
      {"F25", 0},
      {"F01", 0},
      {"Alt+AB", 0},
  };
  // Any text that does not fully parse gives code 0 and never a partial result, as the Alt, Alt+
  // and Ctrl+Shift cases show.
  for (const auto& c : cases) EXPECT_EQ(TextToHotKey(QString::fromUtf8(c.text)), c.code) << c.text;
}

TEST(HotKeyText, TextOfACodeParsesBackToIt) {
  for (const char* text : {"Alt+Space", "Alt+BackSpace", "Ctrl+Shift+Alt+Win+F5", "Ctrl+Num 0", "Shift+End", "Z"}) {
    const THotKeyCode code = TextToHotKey(QString::fromUtf8(text));
    ASSERT_NE(code, 0u) << text;
    // Only texts already in canonical form are listed, so the round trip must reproduce them
    // exactly, including the modifier order Ctrl+Shift+Alt+Win.
    EXPECT_EQ(HotKeyToText(code).toStdString(), text);
  }
  EXPECT_TRUE(HotKeyToText(0).isEmpty());
}

class RecordingFacility final : public THotKeyFacility {
 public:
  explicit RecordingFacility(std::vector<std::pair<std::uint16_t, THotKeyCode>>& changes) : changes_(changes) {}
  // Code 0 gets the fixed index 99, so the test can see that an unparsable key is still
  // registered; other codes go to the base facility.
  std::uint16_t Register(THotKeyCode code) override { return code == 0 ? 99 : THotKeyFacility::Register(code); }
  void Change(std::uint16_t index, THotKeyCode code) override { changes_.emplace_back(index, code); }

 private:
  std::vector<std::pair<std::uint16_t, THotKeyCode>>& changes_;
};

class PressLog final : public kapi::Object<IKAPIHotKey> {
 public:
  explicit PressLog(std::string name) : name_(std::move(name)) {}
  HRESULT Pressed(BSTR id) override {
    presses.push_back(name_ + ":" + kapi::ToUtf8(id));
    return S_OK;
  }
  // Shared by all instances, so one list shows the order in which the callbacks of different
  // objects are reached; the test clears it first.
  inline static std::vector<std::string> presses;

 private:
  std::string name_;
};

using HotKeyServicesTest = PluginTest;

TEST_F(HotKeyServicesTest, RegisterChangeAndPress) {
  auto services = NewServices();
  std::vector<std::pair<std::uint16_t, THotKeyCode>> changes;
  services->SetHotKeyFacility(std::make_unique<RecordingFacility>(changes));
  PressLog::presses.clear();
  auto a = kapi::Make<PressLog>("a"), b = kapi::Make<PressLog>("b");
  const auto add = [&](const char16_t* id, const char16_t* key, IKAPIHotKey* callback) {
    kapi::Check(
        services->RegisterHotkey(kapi::BStr(id).Get(), kapi::BStr(u"name").Get(), kapi::BStr(key).Get(), callback));
  };
  add(u"Kestrum.NextEvent", u"Alt+Space", a.Get());
  add(u"Plugin.Key", u"no such key", b.Get());  // registered all the same, with code 0
  add(u"Kestrum.NextEvent", u"Ctrl+N", b.Get());

  const auto& keys = services->HotKeys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].HotKey, MakeHotKey(hkmAlt, 0x20));
  EXPECT_EQ(keys[1].HotKey, 0u);
  EXPECT_EQ(keys[1].Index, 99);
  EXPECT_EQ(keys[1].ID, QStringLiteral("Plugin.Key"));

  // Every record with the ID changes and is grabbed again under its own index.
  services->ChangeHotKey(QStringLiteral("Kestrum.NextEvent"), QStringLiteral("Win+E"));
  EXPECT_EQ(keys[0].HotKey, MakeHotKey(hkmWin, 'E'));
  EXPECT_EQ(keys[2].HotKey, MakeHotKey(hkmWin, 'E'));
  EXPECT_EQ(keys[1].HotKey, 0u);
  // Only the two records with the changed ID reach Change, in list order, and each keeps the index
  // it already had.
  EXPECT_EQ(changes, (std::vector<std::pair<std::uint16_t, THotKeyCode>>{{keys[0].Index, MakeHotKey(hkmWin, 'E')},
                                                                         {keys[2].Index, MakeHotKey(hkmWin, 'E')}}));

  services->HotKeyPressed(keys[2].Index);
  services->HotKeyPressed(keys[0].Index);
  // An index with no record is ignored and runs no callback.
  services->HotKeyPressed(12345);  // nobody's
  EXPECT_EQ(PressLog::presses, (std::vector<std::string>{"b:Kestrum.NextEvent", "a:Kestrum.NextEvent"}));
}

}  // namespace
