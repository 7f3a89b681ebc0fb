/*
 * Pins down the XML object model's behaviour through the XMLLibrary helpers. It covers escaping on
 * Text put and unescaping on get, how InnerXML is kept apart from Text, and compact and formatted
 * serialisation. It also covers cycles, shared children, and deep and wide trees, element lists
 * searched with a cursor that persists between calls, and attribute lists whose attribute objects
 * are shared. Most tests are tables run through one loop, with each failure tagged by its input.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "XMLLibrary.h"

namespace xmltest {
namespace {

// Put escapes <, >, &, " and '. An & that already begins one of the five named references, up to
// its ';', is kept as it is; numeric and differently cased references are escaped. For example,
// "&&amp;" becomes "&amp;&amp;" and reads back as "&&".
TEST(XMLText, PutEscapesAndGetUnescapes) {
  struct Case {
    std::u16string text;     // Text put
    std::u16string content;  // what the serialisation shows between the tags
    std::u16string back;     // Text get
  } cases[] = {
      {u"a<b & c", u"a&lt;b &amp; c", u"a<b & c"},
      {u"it's", u"it&apos;s", u"it's"},
      {u"\"q\" > p", u"&quot;q&quot; &gt; p", u"\"q\" > p"},
      {u"&amp;", u"&amp;", u"&"},  // an escaped reference is not escaped twice
      {u"&lt;&gt;&quot;&apos;", u"&lt;&gt;&quot;&apos;", u"<>\"'"},
      {u"&#169;", u"&amp;#169;", u"&#169;"},  // numeric references are escaped
      {u"&AMP;", u"&amp;AMP;", u"&AMP;"},     // case-sensitive
      {u"&amp ;", u"&amp;amp ;", u"&amp ;"},  // the stretch ends at the blank
      {u"x&lt", u"x&amp;lt", u"x&lt"},        // the stretch ends at the end of the text
      {u"&&amp;", u"&amp;&amp;", u"&&"},
      {u"Grüße 😀 <ok>", u"Grüße 😀 &lt;ok&gt;", u"Grüße 😀 <ok>"},
      {u"\u00E9t\u00E9 &\u20AC;", u"\u00E9t\u00E9 &amp;\u20AC;", u"\u00E9t\u00E9 &\u20AC;"},
  };
  // Each case gets a fresh element, so no text carries over between cases.
  for (const Case& c : cases) {
    auto e = NewElement(u"t");
    SetText(e.Get(), c.text);
    EXPECT_EQ(XMLOf(e.Get()), u"<t>" + c.content + u"</t>") << U8(c.text);
    EXPECT_EQ(TextOf(e.Get()), c.back) << U8(c.text);
    EXPECT_EQ(InnerOf(e.Get()), u"") << U8(c.text);  // Text put leaves InnerXML alone
  }
}

// When content is set as markup, a Text get decodes the five named references, drops unknown and
// numeric ones, and keeps tags as written. An & with no ';' takes the rest of the text, minus its
// last character, as the reference name. So "a&ampX" reads "amp" and yields "a&", while "a&amp"
// reads "am" and yields "a".
TEST(XMLText, GetUnescapesContentSetAsMarkup) {
  struct Case {
    std::u16string content;
    std::u16string text;
  } cases[] = {
      {u"x &#169; y", u"x  y"},  // unknown and numeric references give nothing
      {u"&lt;b&gt;x&lt;/b&gt;", u"<b>x</b>"},
      {u"<b>x</b>", u"<b>x</b>"},
      {u"&quot;&apos;&unknown;z", u"\"'z"},
      {u"AT&T; ok", u"AT ok"},
      {u"a&b", u"a"},          // no semicolon: the rest is taken as a reference
      {u"a&amp", u"a"},        // its name stops before the last character: "am"
      {u"a&ampX", u"a&"},      // ... here "amp"
      {u"a&amp\u20AC", u"a"},  // a non-ASCII last character is several bytes of UTF-8
      {u"tail&", u"tail"},
      {u"&lt;&", u"<"},
  };
  for (const Case& c : cases) {
    auto e = NewElement(u"t");
    SetInnerXML(e.Get(), c.content);
    EXPECT_EQ(TextOf(e.Get()), c.text) << U8(c.content);
  }
}

TEST(XMLElement, InnerXMLIsEmittedVerbatim) {
  auto a = NewElement(u"a");
  SetInnerXML(a.Get(), u"<b>x</b>");
  EXPECT_EQ(XMLOf(a.Get()), u"<a><b>x</b></a>");
  // The flag starts out true, so a false result proves that IsEmpty wrote it.
  VARIANT_BOOL empty = VARIANT_TRUE;
  ASSERT_EQ(a->IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_FALSE);
  EXPECT_EQ(InnerOf(a.Get()), u"<b>x</b>");
  // Text get on markup without references returns the tags unchanged.
  EXPECT_EQ(TextOf(a.Get()), u"<b>x</b>");
  SetText(a.Get(), u"<");  // Text put replaces the content but keeps InnerXML
  EXPECT_EQ(XMLOf(a.Get()), u"<a>&lt;</a>");
  EXPECT_EQ(InnerOf(a.Get()), u"<b>x</b>");
}

TEST(XMLElement, IsEmptyIgnoresAttributes) {
  auto e = NewElement(u"x");
  SetAttribute(e.Get(), u"a", u"1");
  // The flag starts out false, so a true result proves that IsEmpty wrote it.
  VARIANT_BOOL empty = VARIANT_FALSE;
  ASSERT_EQ(e->IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
  AddChild(e.Get(), u"c");
  ASSERT_EQ(e->IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_FALSE);
}

// XML is compact. FormattedXML ends every line with CRLF, indents each level of children by two
// more spaces, and keeps an element's text on the line of its opening tag. Attribute values are
// written raw, without escaping, in list order.
TEST(XMLElement, Serialises) {
  struct Case {
    const char* what;
    std::function<kapi::ComPtr<IXMLElement>()> build;
    std::u16string xml;
    std::u16string formatted;
  } cases[] = {
      {"bare element", [] { return NewElement(u"x"); }, u"<x/>", u"<x/>\r\n"},
      {"one attribute",
       [] {
         auto e = NewElement(u"x");
         SetAttribute(e.Get(), u"a", u"1");
         return e;
       },
       u"<x a=\"1\"/>", u"<x a=\"1\"/>\r\n"},
      {"attributes in list order, values raw",
       [] {
         auto e = NewElement(u"x");
         SetAttribute(e.Get(), u"b", u"q\"<");
         SetAttribute(e.Get(), u"a", u"2");
         return e;
       },
       u"<x b=\"q\"<\" a=\"2\"/>", u"<x b=\"q\"<\" a=\"2\"/>\r\n"},
      {"text only",
       [] {
         auto e = NewElement(u"t");
         SetText(e.Get(), u"hi");
         return e;
       },
       u"<t>hi</t>", u"<t>hi</t>\r\n"},
      {"one empty child",
       [] {
         auto a = NewElement(u"a");
         AddChild(a.Get(), u"b");
         return a;
       },
       u"<a><b/></a>", u"<a>\r\n  <b/>\r\n</a>\r\n"},
      {"content before children, two levels",
       [] {
         auto a = NewElement(u"a");
         SetText(a.Get(), u"t");
         auto b = AddChild(a.Get(), u"b");
         SetText(AddChild(b.Get(), u"c").Get(), u"x");
         AddChild(a.Get(), u"d");
         return a;
       },
       u"<a>t<b><c>x</c></b><d/></a>", u"<a>t\r\n  <b>\r\n    <c>x</c>\r\n  </b>\r\n  <d/>\r\n</a>\r\n"},
  };
  for (const Case& c : cases) {
    auto e = c.build();
    EXPECT_EQ(XMLOf(e.Get()), c.xml) << c.what;
    EXPECT_EQ(FormattedOf(e.Get()), c.formatted) << c.what;
    // Reading XML again after FormattedXML must give the compact form, because formatting applies
    // only to that one call.
    EXPECT_EQ(XMLOf(e.Get()), c.xml) << c.what << ": formatting must not stay on";
  }
}

// a contains b and b contains a. Serialising fails and stores error text, and the output stays
// null instead of recursing forever.
TEST(XMLElement, AnElementInsideItselfFailsInsteadOfHanging) {
  auto a = NewElement(u"a");
  auto b = AddChild(a.Get(), u"b");
  kapi::Check(ChildrenOf(b.Get())->AddElement(a.Get()));
  kapi::BStr xml;
  const Outcome outcome = Capture(a->get_XML(xml.Out()));
  EXPECT_TRUE(FAILED(outcome.status));
  EXPECT_FALSE(outcome.error.empty());
  EXPECT_EQ(xml.Get(), nullptr);
  kapi::Check(ChildrenOf(b.Get())->Remove(a.Get()));  // break the cycle so both can be freed
  EXPECT_EQ(XMLOf(a.Get()), u"<a><b/></a>");
}

// Adding the same element twice makes it appear twice.
TEST(XMLElement, ASharedChildIsWrittenOnceForEachPlace) {
  auto a = NewElement(u"a");
  auto shared = NewElement(u"s");
  kapi::Check(ChildrenOf(a.Get())->AddElement(shared.Get()));
  kapi::Check(ChildrenOf(a.Get())->AddElement(shared.Get()));
  EXPECT_EQ(XMLOf(a.Get()), u"<a><s/><s/></a>");
}

TEST(XMLElement, DeepTreesSerialiseAndFreeWithoutExhaustingTheStack) {
  // Builds 200000 nested d elements by parsing one fragment made of all the opening tags followed
  // by all the closing tags.
  constexpr int kDepth = 200000;
  std::u16string open, close;
  for (int i = 0; i < kDepth; ++i) open += u"<d>";
  for (int i = 0; i < kDepth; ++i) close += u"</d>";
  auto root = NewElement(u"r");
  // root's children are cleared first, so the parsed tree is its only content.
  kapi::Check(ChildrenOf(root.Get())->Clear());
  auto stack = NewList();
  kapi::BStr data(open + close);
  // ParseFragment takes a scratch list as its stack and the list that receives the top-level
  // elements.
  kapi::Check(NewParser()->ParseFragment(data.Get(), stack.Get(), ChildrenOf(root.Get()).Get()));
  kapi::ComPtr<IXMLElement> top = ChildOf(root.Get(), 0);
  const std::u16string xml = XMLOf(ChildOf(top.Get(), 0).Get());
  // Measured from top's first child, kDepth-2 outer pairs of "<d>" and "</d>" give 7 characters
  // each, and the innermost "<d/>" adds 4. With a depth of 3, for example, that is 1*7+4 = 11,
  // which is "<d><d/></d>".
  EXPECT_EQ(xml.size(), static_cast<std::size_t>(kDepth - 2) * 7 + 4);  // <d>..</d> pairs, innermost <d/>
  // Dropping root first leaves top as the only holder, so releasing top frees the whole chain.
  root = nullptr;
  top = nullptr;  // the last reference: freeing must not recurse per level
}

TEST(XMLElement, FreeingAWideTreeReleasesEveryGrandchild) {
  // Freeing queues the child lists of the elements it frees; many at once must all be released.
  for (int width : {1, 15, 16, 17, 40}) {
    std::u16string text = u"<r>";
    // Each of the width c children holds two g children.
    for (int i = 0; i < width; ++i) text += u"<c><g/><g/></c>";
    text += u"</r>";
    kapi::ComPtr<IXMLElementList> stack = NewList(), results = NewList();
    kapi::BStr data(text);
    kapi::Check(NewParser()->ParseFragment(data.Get(), stack.Get(), results.Get()));
    std::vector<kapi::ComPtr<IXMLElement>> grandchildren;
    {
      kapi::ComPtr<IXMLElement> root = ItemOf(results.Get(), 0);
      for (int i = 0; i < width; ++i)
        for (int k = 0; k < 2; ++k) grandchildren.push_back(ChildOf(ChildOf(root.Get(), i).Get(), k));
    }
    results = nullptr;  // the last reference to the tree
    for (const auto& g : grandchildren) {
      // Release returns the new count. A result of 1 means every reference the tree held to this
      // grandchild was dropped when the tree was freed.
      g->AddRef();
      EXPECT_EQ(g->Release(), 1u) << "width " << width;  // only ours is left
    }
  }
}

TEST(XMLElement, GetChildTextResetsTheCursorAndFindsAnyNamespace) {
  auto m = NewElement(u"message");
  auto body = AddChild(m.Get(), u"body");
  SetAttribute(body.Get(), u"xmlns", u"other");
  SetText(body.Get(), u"a & b");
  auto children = ChildrenOf(m.Get());
  kapi::BStr name(u"body");
  kapi::ComPtr<IXMLElement> found;
  // Find moves the list's cursor. GetChildText must still find body from the start, whatever its
  // xmlns, and return its unescaped text.
  kapi::Check(children->Find(name.Get(), nullptr, found.Out()));  // moves the cursor past body
  kapi::BStr text;
  kapi::Check(m->GetChildText(name.Get(), text.Out()));
  EXPECT_EQ(text.View(), u"a & b");
  kapi::BStr missing(u"subject");
  // A missing child gives empty text without failing.
  kapi::Check(m->GetChildText(missing.Get(), text.Out()));
  EXPECT_EQ(text.View(), u"");
}

class ElementListTest : public ::testing::Test {
 protected:
  // [x (xmlns=ns2), x (xmlns=ns1), y, x (xmlns=ns1)]
  void SetUp() override {
    list = NewList();
    const std::pair<std::u16string, std::u16string> members[] = {
        {u"x", u"ns2"}, {u"x", u"ns1"}, {u"y", u""}, {u"x", u"ns1"}};
    for (const auto& [name, ns] : members) {
      auto e = NewElement(name);
      if (!ns.empty()) SetAttribute(e.Get(), u"xmlns", ns);
      kapi::Check(list->AddElement(e.Get()));
      items.push_back(e);
    }
  }

  // Index of e in items, or -1 for nothing.
  int IndexOf(IXMLElement* e) const {
    // Maps a found element back to its position among the elements added in SetUp. -2 marks an
    // element that is none of them, so a stranger cannot pass for "nothing".
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].Get() == e) return static_cast<int>(i);
    return e ? -2 : -1;
  }

  int Find(std::u16string_view name, std::u16string_view ns) {
    // Runs one Find from the list's current cursor and returns the index of what it found.
    kapi::BStr n(name), s(ns);
    kapi::ComPtr<IXMLElement> found;
    kapi::Check(list->Find(n.Get(), s.Get(), found.Out()));
    return IndexOf(found.Get());
  }

  kapi::ComPtr<IXMLElementList> list;
  std::vector<kapi::ComPtr<IXMLElement>> items;
};

TEST_F(ElementListTest, FindContinuesFromTheCursor) {
  struct Step {
    std::u16string name, ns;
    bool initFirst;
    int expected;
  } steps[] = {
      {u"x", u"ns1", false, 1}, {u"x", u"ns1", false, 3}, {u"x", u"ns1", false, -1}, {u"x", u"ns1", false, -1},
      {u"x", u"", true, 0},     {u"x", u"", false, 1},    {u"y", u"", false, 2},     {u"x", u"ns2", false, -1},
      {u"x", u"ns2", true, 0},  {u"z", u"", true, -1},
  };
  // Worked trace: x with ns1 gives 1, then 3, then nothing, and a miss does not move the cursor
  // back. InitFind resets it, and an empty namespace matches any, so x gives 0 and then 1, and y
  // gives 2. x with ns2 then finds nothing because the cursor is already past 0; after InitFind it
  // gives 0 again.
  for (const Step& s : steps) {
    if (s.initFirst) kapi::Check(list->InitFind());
    EXPECT_EQ(Find(s.name, s.ns), s.expected) << U8(s.name) << " " << U8(s.ns);
  }
}

TEST_F(ElementListTest, LookupsByNameResetTheCursor) {
  EXPECT_EQ(Find(u"x", u"ns1"), 1);
  EXPECT_EQ(Find(u"x", u"ns1"), 3);
  kapi::BStr x(u"x");
  kapi::ComPtr<IXMLElement> first;
  // Although the two Finds left the cursor at the end, the lookup by name starts at the first
  // member.
  kapi::Check(list->get_ItemsByName(x.Get(), first.Out()));
  EXPECT_EQ(IndexOf(first.Get()), 0);
  VARIANT_BOOL has = VARIANT_FALSE;
  kapi::Check(list->HasElement(x.Get(), &has));
  EXPECT_EQ(has, VARIANT_TRUE);
  kapi::BStr z(u"z");
  kapi::Check(list->HasElement(z.Get(), &has));
  EXPECT_EQ(has, VARIANT_FALSE);
  kapi::ComPtr<IXMLElement> none;
  // An unknown name yields null without an error.
  kapi::Check(list->get_ItemsByName(z.Get(), none.Out()));
  EXPECT_FALSE(none);
}

TEST_F(ElementListTest, GetElementsByNameSharesMembers) {
  kapi::BStr x(u"x"), ns1(u"ns1");
  kapi::ComPtr<IXMLElementList> found;
  // The result holds the same element objects, so IndexOf recognises them. A null namespace
  // matches all three x elements, and no match gives an empty list, not a null one.
  kapi::Check(list->GetElementsByName(x.Get(), ns1.Get(), found.Out()));
  ASSERT_EQ(CountOf(found.Get()), 2);
  EXPECT_EQ(IndexOf(ItemOf(found.Get(), 0).Get()), 1);
  EXPECT_EQ(IndexOf(ItemOf(found.Get(), 1).Get()), 3);
  kapi::Check(list->GetElementsByName(x.Get(), nullptr, found.Out()));
  EXPECT_EQ(CountOf(found.Get()), 3);
  kapi::BStr q(u"q");
  kapi::Check(list->GetElementsByName(q.Get(), nullptr, found.Out()));
  ASSERT_TRUE(found);
  EXPECT_EQ(CountOf(found.Get()), 0);
}

TEST_F(ElementListTest, MatchingByNameGivesAMemberAnEmptyXmlns) {
  kapi::BStr y(u"y");
  VARIANT_BOOL has = VARIANT_FALSE;
  EXPECT_EQ(XMLOf(items[2].Get()), u"<y/>");
  // Matching by name writes an empty xmlns attribute onto the member it inspects, and that
  // attribute shows up when the member is serialised.
  kapi::Check(list->HasElement(y.Get(), &has));
  EXPECT_EQ(XMLOf(items[2].Get()), u"<y xmlns=\"\"/>");
}

TEST_F(ElementListTest, ClearKeepsTheCursorAndRemoveTakesTheFirstOccurrence) {
  EXPECT_EQ(Find(u"x", u"ns2"), 0);  // cursor now 1
  // Clear empties the list but keeps the cursor at 1. With one member after the next add, the
  // search from 1 finds nothing. Remove then deletes only the first occurrence of items[0],
  // leaving [items[1], items[0]].
  kapi::Check(list->Clear());
  EXPECT_EQ(CountOf(list.Get()), 0);
  kapi::Check(list->AddElement(items[0].Get()));
  EXPECT_EQ(Find(u"x", u""), -1);  // the cursor still stands at 1
  kapi::Check(list->AddElement(items[1].Get()));
  kapi::Check(list->AddElement(items[0].Get()));
  kapi::Check(list->Remove(items[0].Get()));
  ASSERT_EQ(CountOf(list.Get()), 2);
  EXPECT_EQ(IndexOf(ItemOf(list.Get(), 0).Get()), 1);
  EXPECT_EQ(IndexOf(ItemOf(list.Get(), 1).Get()), 0);
  kapi::Check(list->Remove(items[3].Get()));  // not a member: nothing happens
  EXPECT_EQ(CountOf(list.Get()), 2);
}

TEST_F(ElementListTest, IndexErrorsFailAndLeaveTheListUnchanged) {
  auto stranger = NewElement(u"s");
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    std::u16string error;
  } cases[] = {
      {"Items get at Count",
       [&] {
         kapi::ComPtr<IXMLElement> e;
         return list->get_Items(4, e.Out());
       },
       u"List index out of bounds (4)"},
      {"Items get at -1",
       [&] {
         kapi::ComPtr<IXMLElement> e;
         return list->get_Items(-1, e.Out());
       },
       u"List index out of bounds (-1)"},
      {"Items put at Count", [&] { return list->put_Items(4, stranger.Get()); }, u"List index out of bounds (4)"},
      {"Delete at Count", [&] { return list->Delete(4); }, u"List index out of bounds (4)"},
      {"Delete at -7", [&] { return list->Delete(-7); }, u"List index out of bounds (-7)"},
  };
  // An out-of-range index fails with a message naming that index, and afterwards the list still
  // holds its four members in their original order.
  for (const Case& c : cases) {
    const Outcome outcome = Capture(c.call());
    EXPECT_TRUE(FAILED(outcome.status)) << c.what;
    EXPECT_EQ(outcome.error, c.error) << c.what;
    ASSERT_EQ(CountOf(list.Get()), 4) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(IndexOf(ItemOf(list.Get(), i).Get()), i) << c.what;
  }
}

TEST_F(ElementListTest, ItemsPutDeleteAndAddEx) {
  auto stranger = NewElement(u"s");
  // put_Items replaces y at index 2 with stranger, and Delete(0) shifts the rest down, giving [x
  // ns1, stranger, x ns1]. AddEx then appends a new element whose text is escaped.
  kapi::Check(list->put_Items(2, stranger.Get()));
  kapi::Check(list->Delete(0));
  ASSERT_EQ(CountOf(list.Get()), 3);
  EXPECT_EQ(IndexOf(ItemOf(list.Get(), 0).Get()), 1);
  EXPECT_EQ(ItemOf(list.Get(), 1).Get(), stranger.Get());
  kapi::BStr name(u"body"), text(u"1 < 2");
  kapi::ComPtr<IXMLElement> added;
  kapi::Check(list->AddEx(name.Get(), text.Get(), added.Out()));
  EXPECT_EQ(CountOf(list.Get()), 4);
  EXPECT_EQ(XMLOf(added.Get()), u"<body>1 &lt; 2</body>");
  EXPECT_EQ(ItemOf(list.Get(), 3).Get(), added.Get());
}

TEST_F(ElementListTest, NilMembersAreRefused) {
  // Null members are refused by both AddElement and put_Items, and the list stays as it was.
  EXPECT_TRUE(FAILED(Capture(list->AddElement(nullptr)).status));
  EXPECT_TRUE(FAILED(Capture(list->put_Items(0, nullptr)).status));
  EXPECT_EQ(CountOf(list.Get()), 4);
  EXPECT_EQ(IndexOf(ItemOf(list.Get(), 0).Get()), 0);
}

TEST(XMLAttributeList, ItemsByNameGetsOrCreatesTheLastMatch) {
  auto e = NewElement(u"x");
  auto attributes = AttributesOf(e.Get());
  kapi::BStr a(u"a"), b(u"b");
  kapi::ComPtr<IXMLAttribute> first, second;
  // A lookup by a name that does not exist creates the attribute, so the count becomes 2.
  kapi::Check(attributes->get_ItemsByName(a.Get(), first.Out()));
  kapi::Check(attributes->get_ItemsByName(b.Get(), second.Out()));
  EXPECT_EQ(CountOf(attributes.Get()), 2);
  kapi::Check(second->put_Name(a.Get()));  // two attributes named a
  kapi::BStr one(u"1"), two(u"2");
  kapi::Check(first->put_Value(one.Get()));
  kapi::Check(second->put_Value(two.Get()));
  kapi::ComPtr<IXMLAttribute> found;
  // When two attributes share a name, a lookup by that name returns the last one, and ValuesByName
  // reads that same one. Serialisation still writes both.
  kapi::Check(attributes->get_ItemsByName(a.Get(), found.Out()));
  EXPECT_EQ(found.Get(), second.Get());
  EXPECT_EQ(AttributeValue(e.Get(), u"a"), u"2");
  EXPECT_EQ(CountOf(attributes.Get()), 2);
  EXPECT_EQ(XMLOf(e.Get()), u"<x a=\"1\" a=\"2\"/>");
}

TEST(XMLAttributeList, AnAttributeSetByValueIsTheSameObjectWheneverAskedFor) {
  // Values set by name and the objects handed out for them are one attribute: what is done
  // through either shows through the other, and every ask gives the same object.
  auto e = NewElement(u"x");
  SetAttribute(e.Get(), u"a", u"1");
  SetAttribute(e.Get(), u"b", u"2");
  auto attributes = AttributesOf(e.Get());
  kapi::ComPtr<IXMLAttribute> byIndex, byName, again;
  kapi::Check(attributes->get_Items(1, byIndex.Out()));
  kapi::BStr b(u"b");
  kapi::Check(attributes->get_ItemsByName(b.Get(), byName.Out()));
  kapi::Check(attributes->get_Items(1, again.Out()));
  // Asking by index, by name, or again by index gives the identical object.
  EXPECT_EQ(byIndex.Get(), byName.Get());
  EXPECT_EQ(byIndex.Get(), again.Get());
  kapi::BStr name, value;
  kapi::Check(byIndex->get_Name(name.Out()));
  kapi::Check(byIndex->get_Value(value.Out()));
  EXPECT_EQ(name.View(), u"b");
  EXPECT_EQ(value.View(), u"2");

  kapi::BStr three(u"3"), c(u"c");
  kapi::Check(byIndex->put_Value(three.Get()));
  EXPECT_EQ(AttributeValue(e.Get(), u"b"), u"3");
  // Setting by value changes the existing object in place; the object held in byIndex shows the
  // new value.
  SetAttribute(e.Get(), u"b", u"4");
  value = kapi::BStr();
  kapi::Check(byIndex->get_Value(value.Out()));
  EXPECT_EQ(value.View(), u"4");
  kapi::Check(byIndex->put_Name(c.Get()));
  EXPECT_EQ(XMLOf(e.Get()), u"<x a=\"1\" c=\"4\"/>");

  // Removed from the list, the object stays usable by whoever holds it.
  SetAttribute(e.Get(), u"c", u"");
  EXPECT_EQ(XMLOf(e.Get()), u"<x a=\"1\"/>");
  value = kapi::BStr();
  // After removal from the list, the held object still has its last value.
  kapi::Check(byIndex->get_Value(value.Out()));
  EXPECT_EQ(value.View(), u"4");
}

TEST(XMLAttributeList, ValuesByName) {
  struct Step {
    std::u16string name;
    std::optional<std::u16string> put;  // nothing: a get
    std::u16string xml;                 // the element afterwards
  } steps[] = {
      {u"missing", std::nullopt, u"<x missing=\"\"/>"},  // a get leaves an empty attribute
      {u"missing", u"", u"<x/>"},                        // put empty removes it again
      {u"absent", u"", u"<x/>"},                         // ... and removes nothing else
      {u"to", u"a@b", u"<x to=\"a@b\"/>"},
      {u"id", u"1", u"<x to=\"a@b\" id=\"1\"/>"},
      {u"to", u"c", u"<x to=\"c\" id=\"1\"/>"},
      {u"to", u"", u"<x id=\"1\"/>"},
  };
  // All steps run in turn on one element. A new attribute is added at the end, a changed one keeps
  // its place, and each step's xml is the state after that step.
  auto e = NewElement(u"x");
  for (const Step& s : steps) {
    if (s.put)
      SetAttribute(e.Get(), s.name, *s.put);
    else
      EXPECT_EQ(AttributeValue(e.Get(), s.name), u"");
    EXPECT_EQ(XMLOf(e.Get()), s.xml) << U8(s.name);
  }
}

TEST(XMLAttributeList, NamesAndValuesOfAnyLengthReadBackHoweverTheyWereSet) {
  // Short and long attributes, parsed and then given values of another length, read back the
  // same through the list, the attribute objects and the serialised element, also after the
  // list has grown around them.
  struct Case {
    std::size_t nameLength, valueLength, laterLength;
  } cases[] = {
      {1, 1, 40}, {2, 26, 27}, {4, 24, 23}, {4, 25, 24}, {5, 23, 1}, {14, 14, 15}, {27, 1, 2}, {28, 1, 28}, {3, 90, 25},
  };
  // Each case gets its own letter, repeated to the name's length. Each value starts with é,
  // followed by digits that vary with the case and the position.
  const auto nameOf = [](std::size_t i, std::size_t length) { return std::u16string(length, char16_t(u'a' + i)); };
  const auto valueOf = [](std::size_t i, std::size_t length) {
    std::u16string v;
    for (std::size_t k = 0; k < length; ++k) v += char16_t(k == 0 ? u'\u00e9' : u'0' + (i + k) % 10);
    return v;
  };
  // All the attributes sit on one element, in single quotes, inside r.
  std::u16string text = u"<r><e";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    text += u" " + nameOf(i, cases[i].nameLength) + u"='" + valueOf(i, cases[i].valueLength) + u"'";
  text += u"/></r>";
  kapi::ComPtr<IXMLElementList> stack = NewList(), results = NewList();
  kapi::BStr data(text);
  kapi::Check(NewParser()->ParseFragment(data.Get(), stack.Get(), results.Get()));
  auto e = ChildOf(ItemOf(results.Get(), 0).Get(), 0);  // the top-level content is its markup
  const auto expectValues = [&](const char* when, auto lengthOf) {
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(AttributeValue(e.Get(), nameOf(i, cases[i].nameLength)), valueOf(i, lengthOf(cases[i])))
          << when << ", case " << i;
  };
  expectValues("parsed", [](const Case& c) { return c.valueLength; });
  for (std::size_t i = 0; i < std::size(cases); ++i)
    SetAttribute(e.Get(), nameOf(i, cases[i].nameLength), valueOf(i, cases[i].laterLength));
  expectValues("changed", [](const Case& c) { return c.laterLength; });
  // Adds 20 more attributes, named by the letter at index 20 with lengths 1 to 20, so the list
  // grows around the original attributes.
  for (std::size_t n = 1; n <= 20; ++n) SetAttribute(e.Get(), nameOf(20, n), valueOf(n, n * 3));
  expectValues("grown", [](const Case& c) { return c.laterLength; });

  std::u16string expected = u"<e";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    expected += u" " + nameOf(i, cases[i].nameLength) + u"=\"" + valueOf(i, cases[i].laterLength) + u"\"";
  for (std::size_t n = 1; n <= 20; ++n) expected += u" " + nameOf(20, n) + u"=\"" + valueOf(n, n * 3) + u"\"";
  // Serialisation writes double quotes even though the parsed input used single quotes. It keeps
  // the original order and puts the added attributes last.
  EXPECT_EQ(XMLOf(e.Get()), expected + u"/>");

  auto attributes = AttributesOf(e.Get());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    kapi::BStr key(nameOf(i, cases[i].nameLength)), name, value;
    kapi::ComPtr<IXMLAttribute> a;
    kapi::Check(attributes->get_ItemsByName(key.Get(), a.Out()));
    kapi::Check(a->get_Name(name.Out()));
    kapi::Check(a->get_Value(value.Out()));
    EXPECT_EQ(name.View(), key.View()) << "case " << i;
    EXPECT_EQ(value.View(), valueOf(i, cases[i].laterLength)) << "case " << i;
  }
}

TEST(XMLAttributeList, IndexErrorsFailAndLeaveTheListUnchanged) {
  auto e = NewElement(u"x");
  SetAttribute(e.Get(), u"a", u"1");
  auto attributes = AttributesOf(e.Get());
  kapi::ComPtr<IXMLAttribute> a;
  // The list holds one attribute, so index 1 is out of range.
  Outcome outcome = Capture(attributes->get_Items(1, a.Out()));
  EXPECT_TRUE(FAILED(outcome.status));
  EXPECT_EQ(outcome.error, u"List index out of bounds (1)");
  kapi::Check(attributes->get_Items(0, a.Out()));
  outcome = Capture(attributes->put_Items(-1, a.Get()));
  EXPECT_EQ(outcome.error, u"List index out of bounds (-1)");
  // The failed put at -1 leaves the element unchanged.
  EXPECT_EQ(XMLOf(e.Get()), u"<x a=\"1\"/>");
}

}  // namespace
}  // namespace xmltest
