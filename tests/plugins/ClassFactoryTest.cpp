/*
 * Checks how the services object picks a class factory for an ID. Factories are asked in the order
 * they were registered. The first that knows the ID either makes the object or, by failing, ends
 * the search with its error. Each FakeFactory tags what it makes with its name, which Create reads
 * back through IMadeBy, and it records in asked the IDs it was asked about.
 */
#include "PluginTestEnvironment.h"
#include "TestObjects.h"

namespace {

class ClassFactoryTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    services_ = NewServices();
    // The third argument is an ID the first factory knows but fails on, although the second
    // factory lists it too.
    first_ = kapi::Make<FakeFactory>("first", std::vector<std::u16string>{u"Kestrum.Shared", u"Kestrum.First"},
                                     u"Kestrum.Broken");
    second_ = kapi::Make<FakeFactory>(
        "second", std::vector<std::u16string>{u"Kestrum.Shared", u"Kestrum.Second", u"Kestrum.Broken"});
    kapi::Check(services_->RegisterClassFactory(first_.Get()));
    kapi::Check(services_->RegisterClassFactory(second_.Get()));
  }

  // The maker of the object created for id, "" for nil; the status in hr.
  std::string Create(const char16_t* id, HRESULT& hr) {
    kapi::ComPtr<IUnknown> object;
    hr = services_->CreateInstance(kapi::BStr(id).Get(), object.Out());
    auto made = object.As<IMadeBy>();
    // A null object, as for an unknown ID, gives "".
    return made ? made->Maker() : std::string();
  }

  kapi::ComPtr<TKAPIServices> services_;
  kapi::ComPtr<FakeFactory> first_, second_;
};

TEST_F(ClassFactoryTest, FirstRegisteredFactoryThatKnowsTheIDWins) {
  struct Case {
    const char16_t* id;
    std::string maker;
  } cases[] = {
      {u"Kestrum.Shared", "first"},  {u"Kestrum.First", "first"},
      {u"Kestrum.Second", "second"}, {u"Kestrum.Unknown", ""},
      {u"kestrum.shared", ""},  // the comparison is case-sensitive
      {u"Kestrum.Share", ""},   // no prefix matching
      {u"Kestrum.Jabber.Auth", ""},  {u"", ""},
  };
  for (const auto& c : cases) {
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Create(c.id, hr), c.maker) << kapi::Utf16ToUtf8(c.id);
    // Unknown or empty IDs are not errors: the call succeeds and simply returns no object.
    EXPECT_EQ(hr, S_OK) << kapi::Utf16ToUtf8(c.id);
  }
  // Each call makes a new object.
  kapi::ComPtr<IUnknown> a, b;
  kapi::Check(services_->CreateInstance(kapi::BStr(u"Kestrum.First").Get(), a.Out()));
  kapi::Check(services_->CreateInstance(kapi::BStr(u"Kestrum.First").Get(), b.Out()));
  EXPECT_NE(a.Get(), b.Get());
}

TEST_F(ClassFactoryTest, AFailingFactoryStopsTheSearchWithItsError) {
  HRESULT hr = S_OK;
  EXPECT_EQ(Create(u"Kestrum.Broken", hr), "");
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(kapi::ErrorText(), u"first cannot create this");
  EXPECT_TRUE(second_->asked.empty());  // the second factory, which knows the ID, is not asked
  try {
    // CreateObjectByID turns the factory's failure into a kapi::Error carrying the factory's text.
    services_->CreateObjectByID(QStringLiteral("Kestrum.Broken"));
    FAIL() << "no error raised";
  } catch (const kapi::Error& e) {
    EXPECT_STREQ(e.what(), "first cannot create this");
  }
}

TEST_F(ClassFactoryTest, NilFactoryIsRefusedAndDuplicatesAreKept) {
  EXPECT_TRUE(FAILED(services_->RegisterClassFactory(nullptr)));
  kapi::Check(services_->RegisterClassFactory(first_.Get()));  // no duplicate check
  HRESULT hr = E_FAIL;
  Create(u"Kestrum.Unknown", hr);
  // Both registrations of first_ are asked about the unknown ID, so its record grows by two.
  EXPECT_EQ(first_->asked.size(), 2u);
}

}  // namespace
