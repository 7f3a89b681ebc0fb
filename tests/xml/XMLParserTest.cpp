#include <gtest/gtest.h>

#include <functional>

#include "XMLLibrary.h"
#include "kapi/XmlEscape.h"

namespace xmltest {
namespace {

kapi::ComPtr<IXMLElement> Parse(std::u16string_view text) {
  kapi::BStr data(text);
  kapi::ComPtr<IXMLElement> result;
  kapi::Check(NewParser()->Parse(data.Get(), result.Out()));
  return result;
}

// One stream: the stack and result list that a caller keeps between fragments.
struct Stream {
  kapi::ComPtr<IXMLParser> parser = NewParser();
  kapi::ComPtr<IXMLElementList> stack = NewList();
  kapi::ComPtr<IXMLElementList> results = NewList();

  Outcome Feed(std::u16string_view fragment) {
    kapi::BStr data(fragment);
    return Capture(parser->ParseFragment(data.Get(), stack.Get(), results.Get()));
  }
  void FeedAll(const std::vector<std::u16string>& fragments) {
    for (const auto& f : fragments) ASSERT_EQ(Feed(f).status, S_OK) << U8(f);
  }
};

// Pieces of text cut after every '>' (or every n-th one).
std::vector<std::u16string> CutAfterTags(std::u16string_view text, int every = 1) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'>' && ++seen % every == 0) {
      pieces.emplace_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

// Everything observable of a parsed tree, children first-to-last.
std::u16string Describe(IXMLElement* e) {
  std::u16string out = NameOf(e) + u"{";
  for (const auto& name : AttributeNames(e)) out += name + u"=" + AttributeValue(e, name) + u";";
  out += u"text=" + TextOf(e) + u";inner=" + InnerOf(e) + u";";
  auto children = ChildrenOf(e);
  for (std::int32_t i = 0; i < CountOf(children.Get()); ++i) out += Describe(ItemOf(children.Get(), i).Get());
  return out + u"}";
}

TEST(XMLParser, ParsesADocument) {
  auto a = Parse(u"<a x='1'><b>t</b></a>");
  ASSERT_TRUE(a);
  EXPECT_EQ(NameOf(a.Get()), u"a");
  EXPECT_EQ(AttributeValue(a.Get(), u"x"), u"1");
  EXPECT_EQ(InnerOf(a.Get()), u"<a x=\"1\"><b>t</b></a>");
  auto b = ChildOf(a.Get(), 0);
  EXPECT_EQ(NameOf(b.Get()), u"b");
  EXPECT_EQ(TextOf(b.Get()), u"t");
  EXPECT_EQ(InnerOf(b.Get()), u"");
  // The top-level content is its InnerXML, so XML repeats it after the start tag.
  EXPECT_EQ(XMLOf(a.Get()), u"<a x=\"1\"><a x=\"1\"><b>t</b></a><b>t</b></a>");
}

TEST(XMLParser, ContinuesAcrossFragments) {
  Stream s;
  ASSERT_EQ(s.Feed(u"<message><body>hel").status, S_OK);
  ASSERT_EQ(CountOf(s.stack.Get()), 2);
  EXPECT_EQ(NameOf(ItemOf(s.stack.Get(), 0).Get()), u"message");
  EXPECT_EQ(NameOf(ItemOf(s.stack.Get(), 1).Get()), u"body");
  ASSERT_EQ(CountOf(s.results.Get()), 1);
  auto message = ItemOf(s.results.Get(), 0);
  auto body = ChildOf(message.Get(), 0);
  EXPECT_EQ(TextOf(body.Get()), u"hel");
  ASSERT_EQ(s.Feed(u"lo</body></message>").status, S_OK);
  EXPECT_EQ(CountOf(s.stack.Get()), 0);
  EXPECT_EQ(TextOf(body.Get()), u"hello");
  EXPECT_EQ(InnerOf(message.Get()), u"<message><body>hello</body></message>");
}

TEST(XMLParser, EachTopLevelElementKeepsItsOwnMarkupWhateverItsShareOfTheText) {
  // The markup is gathered for all top-level elements of a fragment together; an element that
  // fills most of it is handed the gathered markup whole, and whatever comes next starts anew.
  const std::u16string t(300, u't'), u(300, u'u');
  const std::u16string large = u"<a x='1'>" + t + u"</a>";
  const std::u16string largeMarkup = u"<a x=\"1\">" + t + u"</a>";
  struct Case {
    std::vector<std::u16string> fragments;
    std::vector<std::u16string> markup;  // of each result, in order
  } cases[] = {
      {{large}, {largeMarkup}},
      {{large + u"<b/>"}, {largeMarkup, u"<b/>"}},
      {{u"<b/>" + large}, {u"<b/>", largeMarkup}},
      {{large + u"<b/>", large}, {largeMarkup, u"<b/>", largeMarkup}},
      // The second fragment continues an element whose markup is already there.
      {{u"<a x='1'>" + t, u + u"</a>"}, {u"<a x=\"1\">" + t + u + u"</a>"}},
      {{u"<a>", t + u"<c/>" + u + u"</a><b/>"}, {u"<a>" + t + u"<c/>" + u + u"</a>", u"<b/>"}},
  };
  for (const Case& c : cases) {
    Stream s;
    s.FeedAll(c.fragments);
    std::vector<std::u16string> markup;
    for (std::int32_t i = 0; i < CountOf(s.results.Get()); ++i)
      markup.push_back(InnerOf(ItemOf(s.results.Get(), i).Get()));
    EXPECT_EQ(markup, c.markup) << U8(c.fragments.front().substr(0, 20)) << " in " << c.fragments.size();
  }
}

TEST(XMLParser, ResultsDoNotDependOnWhereTheStreamIsCut) {
  const std::u16string stanzas[] = {
      u"<message to='a@b' type='chat' id='1'><body>Hi &amp; bye &lt;3</body>"
      u"<html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>"
      u"<p>Hi <b>&amp;</b> bye</p></body></html></message>",
      u"<presence from='x@y/r'><show>away</show><status>out\n  for <!-- c -->lunch</status></presence>",
      u"<iq type='result' id='r1'><query xmlns='jabber:iq:roster'>"
      u"<item jid='a@b' name='A &amp; B' subscription='both'><group>Friends</group></item>"
      u"<item jid='c@d' subscription='none'/></query></iq>",
      // literal references in the decoded text must not collapse further at a cut
      u"<m><b>&amp;amp;lt;<!--x-->z &amp;lt<i/>;</b></m>",
  };
  for (const std::u16string& stanza : stanzas) {
    const std::u16string whole = Describe(Parse(stanza).Get());
    for (int every : {1, 2, 3}) {
      Stream s;
      s.FeedAll(CutAfterTags(stanza, every));
      EXPECT_EQ(CountOf(s.stack.Get()), 0);
      ASSERT_EQ(CountOf(s.results.Get()), 1);
      EXPECT_EQ(Describe(ItemOf(s.results.Get(), 0).Get()), whole) << U8(stanza) << " cut every " << every;
    }
  }
}

TEST(XMLParser, TextAddedInPiecesIsEscapedAsAWhole) {
  // Only text ending with '>' reaches the parser in the program, but text added in pieces
  // must be escaped as if it had come at once, wherever the pieces end (even inside what
  // becomes a reference once the pieces are joined).
  const std::u16string text = u"a &amp; b &lt; c &amp;amp; d & e &quot f &apos; &quot;g&quot; &gt;";
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    Stream s;
    s.FeedAll({u"<m><b>" + text.substr(0, cut), text.substr(cut) + u"</b></m>"});
    auto m = ItemOf(s.results.Get(), 0);
    // InnerXML holds the text of both pieces, escaped again.
    const std::u16string inner = InnerOf(m.Get());
    const std::u16string decoded = kapi::XMLUnescape(std::u16string_view(inner).substr(6, inner.size() - 6 - 8));
    auto expected = NewElement(u"b");
    SetText(expected.Get(), decoded);
    EXPECT_EQ(XMLOf(ChildOf(m.Get(), 0).Get()), XMLOf(expected.Get())) << cut;
  }
}

TEST(XMLParser, ContentIsStoredEscapedAndInnerXMLEscapedAgain) {
  auto m = Parse(u"<m><b>a &lt; b</b></m>");
  auto b = ChildOf(m.Get(), 0);
  EXPECT_EQ(XMLOf(b.Get()), u"<b>a &lt; b</b>");
  EXPECT_EQ(TextOf(b.Get()), u"a < b");
  EXPECT_EQ(InnerOf(m.Get()), u"<m><b>a &lt; b</b></m>");
}

// The top-level markup is read again as markup: decoded text and attribute values must not
// turn into tags or end a value early, and what looks like a reference after decoding stays
// text.
TEST(XMLParser, InnerXMLReadsBackAsTheSameMarkup) {
  struct Case {
    const char16_t* stanza;
    const char16_t* inner;
  };
  const Case cases[] = {
      {u"<m><b>&lt;i&gt;x&lt;/i&gt; &amp; &#60;&#x3E;</b></m>", u"<m><b>&lt;i&gt;x&lt;/i&gt; &amp; &lt;&gt;</b></m>"},
      {u"<m><b>&amp;amp; &amp;lt;</b></m>", u"<m><b>&amp;amp; &amp;lt;</b></m>"},
      {u"<m><b>\"q\" 'a'</b></m>", u"<m><b>\"q\" 'a'</b></m>"},
      {u"<m t='a&quot;b&lt;c&amp;d&apos;e'/>", u"<m t=\"a&quot;b&lt;c&amp;d'e\"/>"},
      {u"<m><![CDATA[<i>]]></m>", u"<m><![CDATA[<i>]]></m>"},
  };
  for (const Case& c : cases) EXPECT_EQ(InnerOf(Parse(c.stanza).Get()), c.inner) << U8(c.stanza);
}

TEST(XMLParser, Attributes) {
  struct Case {
    std::u16string tag;
    std::vector<std::u16string> names;  // in the element's list
    std::u16string inner;
  } cases[] = {
      {u"<a b='2' a='1'/>", {u"a", u"b"}, u"<a a=\"1\" b=\"2\"/>"},
      {u"<a x='' y='v'/>", {u"y"}, u"<a x=\"\" y=\"v\"/>"},  // an empty value leaves no attribute
      {u"<a z='1' \uFF21='2' \U0001F600='3' B='4'/>",        // code point order, as UTF-8 bytes sort
       {u"B", u"z", u"\uFF21", u"\U0001F600"},
       u"<a B=\"4\" z=\"1\" \uFF21=\"2\" \U0001F600=\"3\"/>"},
      {u"<a v='x&#10;y\tz\nw&#x9;&amp;&lt;\"'/>", {u"v"}, u"<a v=\"x\ny z w\t&amp;&lt;&quot;\"/>"},
      {u"<a x='1' x='2'/>", {u"x"}, u"<a x=\"1\" x=\"2\"/>"},
      {u"<a x='1' w='0' x=''/>", {u"w"}, u"<a w=\"0\" x=\"1\" x=\"\"/>"},  // set, then removed again
      {u"<a x='' x='2' y=''/>", {u"x"}, u"<a x=\"\" x=\"2\" y=\"\"/>"},
      {u"<stream:stream xmlns:stream='s' to=\"d\">",
       {u"to", u"xmlns:stream"},
       u"<stream:stream to=\"d\" xmlns:stream=\"s\">"},
  };
  for (const Case& c : cases) {
    auto a = Parse(c.tag);
    ASSERT_TRUE(a) << U8(c.tag);
    EXPECT_EQ(AttributeNames(a.Get()), c.names) << U8(c.tag);
    EXPECT_EQ(InnerOf(a.Get()), c.inner) << U8(c.tag);
  }
  auto v = Parse(u"<a v='x&#10;y\tz'/>");
  EXPECT_EQ(AttributeValue(v.Get(), u"v"), u"x\ny z");
}

TEST(XMLParser, ManyAttributesAreSortedStably) {
  // Written in reverse order, each name twice: sorted by name, the two of a name keep the
  // order they were written in, so the later value is the one that stays.
  for (int count : {2, 15, 16, 17, 60}) {
    std::u16string tag = u"<a";
    std::u16string inner = u"<a";
    std::vector<std::u16string> names;
    for (int i = count - 1; i >= 0; --i) {
      const std::string digits = (i < 10 ? "0" : "") + std::to_string(i);
      const std::u16string name = u"n" + std::u16string(digits.begin(), digits.end());
      tag += u" " + name + u"='first' " + name + u"='second'";
    }
    for (int i = 0; i < count; ++i) {
      const std::string digits = (i < 10 ? "0" : "") + std::to_string(i);
      const std::u16string name = u"n" + std::u16string(digits.begin(), digits.end());
      names.push_back(name);
      inner += u" " + name + u"=\"first\" " + name + u"=\"second\"";
    }
    auto a = Parse(tag + u"/>");
    ASSERT_TRUE(a) << count;
    EXPECT_EQ(AttributeNames(a.Get()), names) << count;
    EXPECT_EQ(AttributeValue(a.Get(), u"n00"), u"second") << count;
    EXPECT_EQ(InnerOf(a.Get()), inner + u"/>") << count;
  }
}

TEST(XMLParser, ContentOfChildren) {
  struct Case {
    std::u16string document;  // one child <c> inside <m>
    std::u16string text;
    bool empty;
  } cases[] = {
      {u"<m><c><![CDATA[x]]></c></m>", u"x", false},
      {u"<m><c>A<![CDATA[<b>&]]>Z</c></m>", u"A<b>&Z", false},  // CDATA is text as written
      {u"<m><c><!-- note -->x<?pi y?></c></m>", u"x", false},
      {u"<m><c>\n  <a/>\n  <b/>\n</c></m>", u"\n  \n  \n", false},
      {u"<m><c>&#169; &#x1F600; &#233;t&#xE9;</c></m>", u"\u00A9 \U0001F600 \u00E9t\u00E9", false},
      {u"<?xml version='1.0' encoding='UTF-8'?><m><c>Grüße 😀</c></m>", u"Grüße 😀", false},
      {u"<m><c>&#0; &#xD800; &#1114112; &nbsp; &#x;</c></m>", u"&#0; &#xD800; &#1114112; &nbsp; &#x;", false},
      {u"<m><c>a < b</c></m>", u"a < b", false},
      {u"<m><c>a\xD800"
       u"b\xDC00</c></m>",
       u"a\uFFFDb\uFFFD", false},  // lone surrogates, as UTF-8 reads them
  };
  for (const Case& c : cases) {
    auto m = Parse(c.document);
    ASSERT_TRUE(m) << U8(c.document);
    auto child = ChildOf(m.Get(), 0);
    EXPECT_EQ(NameOf(child.Get()), u"c");
    EXPECT_EQ(TextOf(child.Get()), c.text) << U8(c.document);
    VARIANT_BOOL empty = VARIANT_FALSE;
    kapi::Check(child->IsEmpty(&empty));
    EXPECT_EQ(empty != VARIANT_FALSE, c.empty) << U8(c.document);
  }
}

TEST(XMLParser, SurrogatesAndNulAnywhereInLongText) {
  // The scan for the end of the text and for lone surrogates may look at the text in
  // stretches; a pair, a lone half or a NUL must be found wherever a stretch ends.
  const std::u16string pair = u"\U0001F600";
  for (std::size_t at = 0; at < 200; ++at) {
    const std::u16string before(at, u'x');
    const std::u16string after(40, u'y');
    auto m = Parse(u"<m><c>" + before + pair + after + u"</c></m>");
    ASSERT_TRUE(m);
    EXPECT_EQ(TextOf(ChildOf(m.Get(), 0).Get()), before + pair + after) << "pair at " << at;

    auto lone = Parse(u"<m><c>" + before + u"\xDC00" + after + u"</c></m>");
    ASSERT_TRUE(lone);
    EXPECT_EQ(TextOf(ChildOf(lone.Get(), 0).Get()), before + u"\uFFFD" + after) << "lone half at " << at;

    std::u16string withNul = u"<m>" + before;
    withNul.push_back(0);
    withNul += u"<b/></m>";
    BSTR data = SysAllocStringLen(withNul.data(), static_cast<UINT>(withNul.size()));
    Stream s;
    const Outcome outcome = Capture(s.parser->ParseFragment(data, s.stack.Get(), s.results.Get()));
    SysFreeString(data);
    EXPECT_EQ(outcome.status, S_OK);
    EXPECT_EQ(InnerOf(ItemOf(s.results.Get(), 0).Get()), u"<m>" + before) << "NUL at " << at;
  }
}

TEST(XMLParser, MarkupAndEscapesAreFoundWhereverTheyStandInARun) {
  // Runs of plain characters are passed over several at a time: a reference, a character to
  // escape, a quote or a tag must be found at any place in a run, including its last few.
  struct Case {
    const char* what;
    std::u16string written;  // in the text of <b>, or in the value of its attribute v
    bool inValue;
    std::u16string read;    // the text or value read back
    std::u16string kept;    // in the element's content (text only)
    std::u16string markup;  // in the top-level markup
  } cases[] = {
      {"reference", u"&amp;", false, u"&", u"&amp;", u"&amp;"},
      {"decoded '<'", u"&lt;", false, u"<", u"&lt;", u"&lt;"},
      {"'>'", u">", false, u">", u"&gt;", u"&gt;"},
      {"apostrophe", u"'", false, u"'", u"&apos;", u"'"},
      {"quote", u"\"", false, u"\"", u"&quot;", u"\""},
      {"character reference", u"&#233;", false, u"\u00E9", u"\u00E9", u"\u00E9"},
      {"comment", u"<!--c-->", false, u"", u"", u""},
      {"reference in a value", u"&amp;", true, u"&", u"", u"&amp;"},
      {"'>' in a value", u">", true, u">", u"", u"&gt;"},
      {"quote in a value", u"\"", true, u"\"", u"", u"&quot;"},
      {"tab in a value", u"\t", true, u" ", u"", u" "},
      {"line break in a value", u"\r\n", true, u"  ", u"", u"  "},
  };
  for (const Case& c : cases) {
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after : {0, 1, 6, 7, 8, 9, 15, 17}) {
        const std::u16string x(before, u'x'), y(after, u'y');
        const auto around = [&](std::u16string_view middle) {
          return x + std::u16string(middle) + y + std::u16string(middle) + u"z";
        };
        const std::u16string stanza =
            c.inValue ? u"<m><b v='" + around(c.written) + u"'/></m>" : u"<m><b>" + around(c.written) + u"</b></m>";
        auto m = Parse(stanza);
        ASSERT_TRUE(m) << c.what;
        auto b = ChildOf(m.Get(), 0);
        const std::string where =
            std::string(c.what) + " after " + std::to_string(before) + ", then " + std::to_string(after);
        if (c.inValue) {
          EXPECT_EQ(AttributeValue(b.Get(), u"v"), around(c.read)) << where;
          EXPECT_EQ(InnerOf(m.Get()), u"<m><b v=\"" + around(c.markup) + u"\"/></m>") << where;
        } else {
          EXPECT_EQ(TextOf(b.Get()), around(c.read)) << where;
          EXPECT_EQ(XMLOf(b.Get()), u"<b>" + around(c.kept) + u"</b>") << where;
          EXPECT_EQ(InnerOf(m.Get()), u"<m><b>" + around(c.markup) + u"</b></m>") << where;
        }
      }
    }
  }
}

TEST(XMLParser, CDataStaysASectionInTheMarkup) {
  // Its characters stay text in the collected markup too.
  auto m = Parse(u"<m>A<![CDATA[<b>]]>Z</m>");
  ASSERT_TRUE(m);
  EXPECT_EQ(InnerOf(m.Get()), u"<m>A<![CDATA[<b>]]>Z</m>");
}

TEST(XMLParser, ParseReturnsTheFirstElementAsFarAsBuilt) {
  struct Case {
    std::u16string text;
    std::u16string name;  // empty: nothing returned
  } cases[] = {
      {u"<?xml version='1.0'?><stream:stream to='d' xmlns='jabber:client'>", u"stream:stream"},
      {u"  text only  ", u""},
      {u"", u""},
      {u"<?xml version='1.0'?><!-- c --><!DOCTYPE x [<!ELEMENT x ANY>]>", u""},
      {u"<a/><b/>", u"a"},
      {u"junk<first>x", u"first"},
  };
  for (const Case& c : cases) {
    kapi::BStr data(c.text);
    kapi::ComPtr<IXMLElement> result;
    ASSERT_EQ(NewParser()->Parse(data.Get(), result.Out()), S_OK) << U8(c.text);
    if (c.name.empty())
      EXPECT_FALSE(result) << U8(c.text);
    else
      EXPECT_EQ(result ? NameOf(result.Get()) : u"(nil)", c.name) << U8(c.text);
  }
  auto stream = Parse(cases[0].text);
  EXPECT_EQ(AttributeValue(stream.Get(), u"to"), u"d");
  EXPECT_EQ(AttributeValue(stream.Get(), u"xmlns"), u"jabber:client");
}

TEST(XMLParser, AnEndTagWithNothingOpenFailsAndKeepsWhatWasDone) {
  {
    Stream s;
    const Outcome outcome = s.Feed(u"<a/></x><b/>");
    EXPECT_TRUE(FAILED(outcome.status));
    EXPECT_EQ(outcome.error, u"List index out of bounds (-1)");
    ASSERT_EQ(CountOf(s.results.Get()), 1);  // <b/> was never reached
    // The end tag's markup was added before the pop failed.
    EXPECT_EQ(InnerOf(ItemOf(s.results.Get(), 0).Get()), u"<a/></x>");
  }
  {
    Stream s;
    const Outcome outcome = s.Feed(u"</x>");
    EXPECT_EQ(outcome.error, u"List index out of bounds (-1)");
    EXPECT_EQ(CountOf(s.results.Get()), 0);
  }
}

TEST(XMLParser, ATagWithAnOpenElementButNoResultFails) {
  Stream s;
  auto open = NewElement(u"open");
  kapi::Check(s.stack->AddElement(open.Get()));
  const Outcome outcome = s.Feed(u"<c x='1'>");
  EXPECT_EQ(outcome.error, u"List index out of bounds (-1)");
  // The child was added and pushed before the failure; its attributes were not reached.
  ASSERT_EQ(CountOf(s.stack.Get()), 2);
  auto c = ItemOf(s.stack.Get(), 1);
  EXPECT_EQ(ChildOf(open.Get(), 0).Get(), c.Get());
  EXPECT_EQ(NameOf(c.Get()), u"c");
  EXPECT_EQ(CountOf(AttributesOf(c.Get()).Get()), 0);
}

TEST(XMLParser, TextBetweenTopLevelElementsIsIgnoredAndEachCollectsItsOwnMarkup) {
  Stream s;
  s.FeedAll({u"<stream:stream to='d'>", u" \n<presence/> keep-alive <message><body>x</body></message>"});
  ASSERT_EQ(CountOf(s.results.Get()), 1);
  ASSERT_EQ(CountOf(s.stack.Get()), 1);
  auto stream = ItemOf(s.results.Get(), 0);
  ASSERT_EQ(CountOf(ChildrenOf(stream.Get()).Get()), 2);
  EXPECT_EQ(InnerOf(stream.Get()),
            u"<stream:stream to=\"d\"> \n<presence/> keep-alive <message><body>x</body></message>");
  Stream next;  // a fresh pair once the stack is empty
  next.FeedAll({u"<a/> between <b>y</b>"});
  ASSERT_EQ(CountOf(next.results.Get()), 2);
  EXPECT_EQ(InnerOf(ItemOf(next.results.Get(), 0).Get()), u"<a/>");
  EXPECT_EQ(InnerOf(ItemOf(next.results.Get(), 1).Get()), u"<b>y</b>");
}

TEST(XMLParser, InnerXMLAccumulatesOverManyFragments) {
  std::u16string body;
  for (int i = 0; i < 2000; ++i) body += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u"<br/>";
  const std::u16string stanza = u"<message><body>" + body + u"</body></message>";
  Stream s;
  s.FeedAll(CutAfterTags(stanza));
  auto message = ItemOf(s.results.Get(), 0);
  EXPECT_EQ(InnerOf(message.Get()), stanza);
  EXPECT_EQ(XMLOf(message.Get()), u"<message>" + stanza + XMLOf(ChildOf(message.Get(), 0).Get()) + u"</message>");
  SetInnerXML(message.Get(), u"<x/>");  // an InnerXML put still replaces what was collected
  EXPECT_EQ(InnerOf(message.Get()), u"<x/>");
}

TEST(XMLParser, MalformedInputGivesSomeTreeAndNeverCrashes) {
  struct Case {
    std::u16string text;
    std::u16string described;  // Describe of the first result, or empty for none
  } cases[] = {
      {u"<a<b>", u"a{text=<a><b>;inner=<a><b>;b{text=;inner=;}}"},
      {u"<a x=1 y>t", u"a{x=1;text=<a x=\"1\" y=\"\">t;inner=<a x=\"1\" y=\"\">t;}"},
      {u"<a b='open", u"a{b=open;text=<a b=\"open\">;inner=<a b=\"open\">;}"},
      {u"<", u""},
      {u"<<<>>>", u""},
      {u"<!--", u""},
      {u"<![CDATA[<a>", u""},
      {u"<?xml", u""},
      // References that decode to no character stay as text, as they do in a child's text.
      {u"<a>&#xFFFFFFFFFF;&#99999999999;</a>",
       u"a{text=<a>&#xFFFFFFFFFF;&#99999999999;</a>;inner=<a>&amp;#xFFFFFFFFFF;&amp;#99999999999;</a>;}"},
      {u"<a></b></c>", u"a{text=<a></b></c>;inner=<a></b></c>;}"},  // the second pop fails
  };
  for (const Case& c : cases) {
    Stream s;
    s.Feed(c.text);
    if (c.described.empty()) {
      EXPECT_EQ(CountOf(s.results.Get()), 0) << U8(c.text);
    } else {
      ASSERT_GE(CountOf(s.results.Get()), 1) << U8(c.text);
      EXPECT_EQ(Describe(ItemOf(s.results.Get(), 0).Get()), c.described) << U8(c.text);
    }
  }
}

TEST(XMLParser, TextStopsAtTheFirstNulCharacter) {
  const char16_t withNul[] = {u'<', u'a', u'>', u'x', 0, u'<', u'b', u'/', u'>', u'<', u'/', u'a', u'>'};
  BSTR data = SysAllocStringLen(withNul, 13);
  Stream s;
  const Outcome outcome = Capture(s.parser->ParseFragment(data, s.stack.Get(), s.results.Get()));
  SysFreeString(data);
  EXPECT_EQ(outcome.status, S_OK);
  EXPECT_EQ(CountOf(s.stack.Get()), 1);
  EXPECT_EQ(InnerOf(ItemOf(s.results.Get(), 0).Get()), u"<a>x");
}

TEST(XMLParser, WorksWithListsItDidNotCreate) {
  // A result list that is a child list of another element works as any other list.
  auto holder = NewElement(u"holder");
  Stream s;
  s.results = ChildrenOf(holder.Get());
  s.FeedAll({u"<a><b>1</b>", u"</a>"});
  EXPECT_EQ(XMLOf(ChildOf(ChildOf(holder.Get(), 0).Get(), 0).Get()), u"<b>1</b>");
}

}  // namespace
}  // namespace xmltest
