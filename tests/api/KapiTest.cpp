#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kapi/FindUnit.h"
#include "kapi/Kapi.h"
#include "kapi/Properties.h"
#include "kapi/XmlEscape.h"

namespace {

struct IThing : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("11111111-2222-3333-4444-555555555555");
  using Base = IDispatch;
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT Fail() = 0;
};

struct IOther : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
  using Base = IDispatch;
  virtual HRESULT Answer(std::int32_t* value) = 0;
};

struct INone : IUnknown {
  static constexpr IID IID_ = kapi::MakeGUID("00000001-0000-0000-0000-000000000000");
};

int g_alive = 0;

class Thing : public kapi::Object<IThing, IOther> {
 public:
  Thing() { ++g_alive; }
  ~Thing() override { --g_alive; }
  HRESULT get_Name(BSTR* value) override {
    return kapi::Guard([&] { *value = kapi::AllocBStrUtf8("Grüße 😀"); });
  }
  HRESULT Fail() override {
    return kapi::Guard([&] { throw kapi::ListIndexError(7); });
  }
  HRESULT Answer(std::int32_t* value) override {
    *value = 42;
    return S_OK;
  }
};

TEST(Guid, ParsesAndFormats) {
  constexpr GUID g = kapi::MakeGUID("990120AA-AB54-4E36-A415-110256023944");
  EXPECT_EQ(kapi::GuidToString(g), "{990120AA-AB54-4E36-A415-110256023944}");
  EXPECT_EQ(g, kapi::MakeGUID("{990120aa-ab54-4e36-a415-110256023944}"));
  EXPECT_FALSE(g == IID_IUnknown);
}

TEST(BStr, NullIsEmptyAndLengthIsKept) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  const char16_t withZero[] = {u'a', 0, u'b'};
  BSTR s = SysAllocStringLen(withZero, 3);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(s[3], 0);
  SysFreeString(s);
  kapi::BStr b = kapi::BStr::FromUtf8("x€𝄞");
  EXPECT_EQ(b.Length(), 4u);  // x, €, and a surrogate pair
  EXPECT_EQ(b.Utf8(), "x€𝄞");
}

// An in-parameter made without the allocator reads like one made with it, on either side of
// the length kept on the stack.
TEST(BStr, InParameterReadsLikeAnAllocatedOne) {
  for (std::size_t length : {0, 1, 30, 31, 32, 200}) {
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    const kapi::InBStr in(text);
    ASSERT_NE(in.Get(), nullptr) << length;
    EXPECT_EQ(SysStringLen(in.Get()), length);
    EXPECT_EQ(kapi::View(in.Get()), text);
    EXPECT_EQ(in.Get()[length], 0) << length;
  }
}

// The kept buffer: each text set, longer or shorter than the one before it, reads like one
// made with the allocator, and nothing of the one before shows.
TEST(BStr, InParameterInAKeptBufferReadsLikeAnAllocatedOne) {
  kapi::InBStrBuffer buffer;
  for (std::size_t length : {5, 0, 3000, 40, 1, 70000, 2}) {
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + (i + length) % 26);
    const BSTR in = buffer.Set(text);
    ASSERT_NE(in, nullptr) << length;
    EXPECT_EQ(SysStringLen(in), length);
    EXPECT_EQ(kapi::View(in), text);
    EXPECT_EQ(in[length], 0) << length;
  }
}

TEST(Utf, RoundTripsAndReplacesIllFormedInput) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"plain", u"plain"},         {"\xC3\xA9", u"é"},      {"\xF0\x9F\x98\x80", u"😀"},
      {"a\xFFz", u"a\uFFFDz"},     {"\xE2\x82", u"\uFFFD"},  // truncated sequence
      {"\xC0\xAFok", u"\uFFFDok"},                           // overlong form
      {"\xED\xA0\x80", u"\uFFFD"},                           // encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(kapi::Utf8ToUtf16(c.in), c.out) << c.in;
  EXPECT_EQ(kapi::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

// Runs of ASCII are converted a block at a time: a character of another kind, well-formed or
// not, must come out the same at every offset from a block's start, also last in the text.
TEST(Utf, CharactersBetweenAsciiRunsAtEveryOffset) {
  struct Piece {
    std::string utf8;
    std::u16string utf16;
  } pieces[] = {
      {"\xC3\xA9", u"é"},
      {"\xE2\x82\xAC", u"€"},
      {"\xF0\x9F\x98\x80", u"😀"},
      {"\xFF", u"\uFFFD"},
      {"\xE2\x82", u"\uFFFD"},
      {"\x80", u"\uFFFD"},
      {std::string("\0", 1), std::u16string(1, u'\0')},
  };
  for (const auto& piece : pieces) {
    for (std::size_t before = 0; before <= 20; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9, 17}) {
        const std::string utf8 = std::string(before, 'a') + piece.utf8 + std::string(after, 'z');
        const std::u16string utf16 = std::u16string(before, u'a') + piece.utf16 + std::u16string(after, u'z');
        EXPECT_EQ(kapi::Utf8ToUtf16(utf8), utf16) << before << "+" << after << " " << piece.utf8;
        if (piece.utf16 != u"\uFFFD") {
          EXPECT_EQ(kapi::Utf16ToUtf8(utf16), utf8) << before << "+" << after;
        }
      }
    }
  }
  // Units that cannot be written as they are: a lone surrogate of either kind, a pair split by
  // the end of the text.
  for (std::size_t before = 0; before <= 20; ++before) {
    const std::u16string head(before, u'a');
    const std::string utf8Head(before, 'a');
    EXPECT_EQ(kapi::Utf16ToUtf8(head + u'\xDC00' + u"tail of text"), utf8Head + "\xEF\xBF\xBDtail of text");
    EXPECT_EQ(kapi::Utf16ToUtf8(head + u'\xD83D'), utf8Head + "\xEF\xBF\xBD");
  }
}

TEST(Utf, LongTextOfWideCharactersKeepsEveryCharacter) {
  std::string utf8;
  std::u16string utf16;
  for (int i = 0; i < 500; ++i) {
    utf8 += "\xD0\xAF\xF0\x9D\x84\x9Ex";  // Я, a surrogate pair, x
    utf16 += u"Я𝄞x";
  }
  EXPECT_EQ(kapi::Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(kapi::Utf16ToUtf8(utf16), utf8);
}

// The search compares several units at a time and the last few of the text on their own:
// in texts of every length, from every start, it finds what a plain scan finds, including a
// unit looked for at the start of the search, among the last units, or twice in a row.
TEST(FindAnyOf, FindsWhatAPlainScanFinds) {
  const auto plain = [](std::u16string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
      if (text[i] == u'<' || text[i] == u'&') return i;
    return std::u16string_view::npos;
  };
  for (std::size_t length = 0; length <= 26; ++length) {
    for (std::size_t first = 0; first <= length; ++first) {
      for (std::size_t second : {first + 1, first + 7, first + 8, first + 9, length}) {
        // Neighbours of the units looked for (';' and '=' differ from them in one bit) fill the rest.
        std::u16string text(length, u'=');
        for (std::size_t i = 1; i < length; i += 3) text[i] = u';';
        if (first < length) text[first] = u'<';
        if (second < length) text[second] = u'&';
        for (std::size_t from = 0; from <= length; ++from)
          ASSERT_EQ((kapi::FindAnyOf<u'<', u'&'>(text, from)), plain(text, from))
              << "length " << length << ", at " << first << " and " << second << ", from " << from;
      }
    }
  }
  EXPECT_EQ(kapi::FindAnyOf<u'<'>(std::u16string(40, u'\u3c3c') + u"<", 0), 40u);  // compares whole units
}

TEST(XmlEscape, EscapesTheSameInUtf8AndUtf16WhereverTheCharacterStands) {
  struct Case {
    const char* text;
    bool apostrophes;
    const char* escaped;
  } cases[] = {
      {"plain text", true, "plain text"},
      {"a<b>c", true, "a&lt;b&gt;c"},
      {"\"q\" 'a'", true, "&quot;q&quot; &apos;a&apos;"},
      {"\"q\" 'a'", false, "&quot;q&quot; 'a'"},
      {"&amp; &lt; &x; & &#38;", true, "&amp; &lt; &amp;x; &amp; &amp;#38;"},
      {"&quot", true, "&amp;quot"},
  };
  for (const Case& c : cases) {
    // Long runs around the characters, so that they stand anywhere in a stretch searched at once.
    for (const std::string pad : {"", "x", "0123456", "0123456789abcdef"}) {
      const std::string text = pad + c.text + pad;
      const std::string expected = pad + c.escaped + pad;
      std::string utf8 = "kept:";
      kapi::AppendXMLEscaped(utf8, std::string_view(text), c.apostrophes);
      EXPECT_EQ(utf8, "kept:" + expected) << c.text << " / " << pad;
      std::u16string utf16 = u"kept:";
      kapi::AppendXMLEscaped(utf16, std::u16string_view(kapi::Utf8ToUtf16(text)), c.apostrophes);
      EXPECT_EQ(kapi::Utf16ToUtf8(utf16), "kept:" + expected) << c.text << " / " << pad;
    }
  }
}

TEST(Object, QueryInterfaceWalksBasesAndCountsReferences) {
  {
    auto thing = kapi::Make<Thing>();
    EXPECT_EQ(g_alive, 1);
    auto other = thing.As<IOther>();
    ASSERT_TRUE(other);
    std::int32_t v = 0;
    kapi::Check(other->Answer(&v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(thing.As<IDispatch>());
    EXPECT_TRUE(kapi::SameObject(thing.Get(), other.Get()));
    EXPECT_FALSE(thing.As<INone>());
    UINT count = 9;
    EXPECT_EQ(thing->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(thing->GetIDsOfNames(IID_IUnknown, nullptr, 0, 0, nullptr), E_NOTIMPL);
  }
  EXPECT_EQ(g_alive, 0);
}

TEST(Object, ReferenceCountingIsThreadSafe) {
  auto thing = kapi::Make<Thing>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) kapi::ComPtr<IThing> copy(thing.Get());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(thing->AddRef(), 2u);
  thing->Release();
}

TEST(Error, GuardStoresTextAndCheckRaisesItAgain) {
  auto thing = kapi::Make<Thing>();
  const HRESULT hr = thing->Fail();
  EXPECT_EQ(hr, DISP_E_BADINDEX);
  try {
    kapi::Check(hr);
    FAIL() << "Check did not raise";
  } catch (const kapi::OleError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (7)");
    EXPECT_EQ(e.Code(), DISP_E_BADINDEX);
  }
  // A failure from an operation outside Guard carries a generic text, not a stale one.
  EXPECT_EQ(thing->Fail(), DISP_E_BADINDEX);
  kapi::BStr name;
  kapi::Check(thing->get_Name(name.Out()));  // a guarded success clears the stored text
  EXPECT_EQ(name.Utf8(), "Grüße 😀");
  try {
    kapi::Check(E_NOTIMPL);
    FAIL();
  } catch (const kapi::OleError& e) {
    EXPECT_NE(std::string(e.what()).find("0x80004001"), std::string::npos);
  }
}

// The out-value helpers refuse a nil slot with E_POINTER and fill a good one.
TEST(OutValue, NilSlotsAreRefusedAndGoodOnesFilled) {
  auto thing = kapi::Make<Thing>();
  const kapi::ComPtr<IThing> ref(thing.Get());
  EXPECT_EQ(kapi::Guard([] { kapi::Return(std::int32_t{5}, static_cast<std::int32_t*>(nullptr)); }), E_POINTER);
  EXPECT_EQ(kapi::Guard([] { kapi::Return(u"text", static_cast<BSTR*>(nullptr)); }), E_POINTER);
  EXPECT_EQ(kapi::Guard([&] { kapi::Return(ref, static_cast<IThing**>(nullptr)); }), E_POINTER);
  EXPECT_EQ(thing->AddRef(), 3u) << "a refused interface result must not keep a reference";
  thing->Release();

  std::int32_t number = 0;
  kapi::BStr text;
  kapi::ComPtr<IThing> out;
  ASSERT_EQ(kapi::Guard([&] {
              kapi::Return(std::int32_t{5}, &number);
              kapi::Return(u"text", text.Out());
              kapi::Return(ref, out.Out());
            }),
            S_OK);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(text.Utf8(), "text");
  EXPECT_EQ(out.Get(), ref.Get());
}

TEST(Properties, ReadStringsAndValuesInOneCall) {
  auto thing = kapi::Make<Thing>();
  EXPECT_EQ(kapi::Read(thing.Get(), &IThing::get_Name), u"Grüße 😀");
  EXPECT_EQ(kapi::ReadUtf8(thing.Get(), &IThing::get_Name), "Grüße 😀");
  EXPECT_EQ(kapi::ReadValue(thing.Get(), &IOther::Answer), 42);
}

TEST(Error, ErrorInfoIsPerThread) {
  kapi::SetErrorText(u"main");
  std::thread([] {
    EXPECT_FALSE(kapi::HasErrorText());
    kapi::SetErrorText(u"other");
  }).join();
  EXPECT_EQ(kapi::ErrorText(), u"main");
  kapi::ClearErrorText();
}

TEST(Variant, CopiesAndClearsOwnedValues) {
  kapi::Variant a(std::u16string_view(u"text"));
  kapi::Variant b = a;
  ASSERT_EQ(b.vt, VT_BSTR);
  EXPECT_NE(a.bstrVal, b.bstrVal);
  EXPECT_EQ(kapi::View(b.bstrVal), u"text");
  {
    auto thing = kapi::Make<Thing>();
    VARIANT v;
    v.vt = VT_UNKNOWN;
    v.punkVal = thing->Unknown();
    thing->AddRef();
    kapi::Variant copy;
    VariantCopy(&copy, &v);
    VariantClear(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(g_alive, 1);
  }
  EXPECT_EQ(g_alive, 0);
}

}  // namespace
