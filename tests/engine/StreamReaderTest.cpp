// The stream reader on its own: where it cuts the stream, whatever the reads, and what it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StreamReader.h"
#include "kapi/Utf.h"

namespace stanzer {
namespace {

using Result = StreamReader::Result;

// Feeds the pieces one by one; returns the stanzas and, last, the name of how it ended. With
// dropTaken, the text of each stanza is let go of as soon as it is copied.
std::vector<std::u16string> Feed(StreamReader& reader, const std::vector<std::u16string>& pieces,
                                 bool dropTaken = false) {
  std::vector<std::u16string> out;
  for (const auto& piece : pieces) {
    reader.Append(piece);
    std::u16string_view stanza;
    for (Result r; (r = reader.Next(stanza)) != Result::NeedMore;) {
      if (r != Result::Stanza) {
        out.push_back(r == Result::Closed ? u"(closed)" : u"(failed)");
        return out;
      }
      out.emplace_back(stanza);
      if (dropTaken) {
        const auto held = reader.Held();
        reader.DropTaken();
        EXPECT_EQ(reader.Held(), held);
      }
    }
  }
  return out;
}

const std::u16string kStream =
    u"\n<?xml version='1.0'?> <message a='1' b=\"x>y'\"><body>t &amp; <![CDATA[ <x> ]] ]]]></body>"
    u"<!-- <b> -- -> --></message>\r\n <!-- top --><presence\tfrom='c@d' /><iq id='\u00e9\U0001F600'/>"
    u"<a:b xmlns:a='u'><x></x ></a:b></stream:stream>";
const std::vector<std::u16string> kExpected = {
    u"<message a='1' b=\"x>y'\"><body>t &amp; <![CDATA[ <x> ]] ]]]></body><!-- <b> -- -> --></message>",
    u"<presence\tfrom='c@d' />",
    u"<iq id='\u00e9\U0001F600'/>",
    u"<a:b xmlns:a='u'><x></x ></a:b>",
    u"(closed)",
};

TEST(StreamReader, CutsTheSameStanzasWhereverTheReadsEnd) {
  StreamLimits limits;
  {
    StreamReader reader(limits);
    EXPECT_EQ(Feed(reader, {kStream}), kExpected);
  }
  for (std::size_t cut = 1; cut < kStream.size(); ++cut) {
    StreamReader reader(limits);
    EXPECT_EQ(Feed(reader, {kStream.substr(0, cut), kStream.substr(cut)}), kExpected) << cut;
  }
  std::vector<std::u16string> single;
  for (char16_t c : kStream) single.emplace_back(1, c);
  StreamReader reader(limits);
  EXPECT_EQ(Feed(reader, single), kExpected);
}

TEST(StreamReader, LettingGoOfTakenTextKeepsWhatFollows) {
  // Whatever the reader was in the middle of when the text before it went (a tag, a value, a
  // comment, an element of the next stanza) goes on from where it was.
  StreamLimits limits;
  for (std::size_t cut = 1; cut < kStream.size(); ++cut) {
    StreamReader reader(limits);
    EXPECT_EQ(Feed(reader, {kStream.substr(0, cut), kStream.substr(cut)}, true), kExpected) << cut;
  }
  // A stanza larger than the reader keeps room for, then one that arrives in pieces.
  const std::u16string large = u"<iq>" + std::u16string(3 << 20, u'x') + u"</iq>";
  StreamReader reader(limits);
  EXPECT_EQ(Feed(reader, {large + u"<presence a='", u"b'/>", u"<message/>"}, true),
            (std::vector<std::u16string>{large, u"<presence a='b'/>", u"<message/>"}));
  EXPECT_EQ(reader.Held(), 0u);
}

TEST(StreamReader, HoldsNoMoreThanTheSizeLimitOfAnUnclosedStanza) {
  StreamLimits limits;
  limits.maxStanzaSize = 4096;
  for (const std::u16string opening : {u"<message><body>", u"<message a='", u"<!--", u"<message><![CDATA["}) {
    StreamReader reader(limits);
    reader.Append(opening);
    std::u16string_view stanza;
    Result r = reader.Next(stanza);
    std::size_t fed = opening.size();
    while (r == Result::NeedMore && fed < 100000) {
      EXPECT_LE(reader.Held(), 4096u);
      reader.Append(std::u16string(500, u'x'));
      fed += 500;
      r = reader.Next(stanza);
    }
    EXPECT_EQ(r, Result::PolicyViolation) << std::string(opening.begin(), opening.end());
    EXPECT_LE(fed, 4096u + 500u);
    reader.Append(u"<message/>");
    EXPECT_EQ(reader.Next(stanza), Result::PolicyViolation);  // nothing more is read from it
    EXPECT_EQ(reader.Held(), 0u);                             // and nothing of it is kept
  }
}

TEST(StreamReader, WhiteSpaceBetweenStanzasIsNotKept) {
  StreamLimits limits;
  limits.maxStanzaSize = 100;
  StreamReader reader(limits);
  std::u16string_view stanza;
  for (int i = 0; i < 1000; ++i) {
    reader.Append(u" \n");
    EXPECT_EQ(reader.Next(stanza), Result::NeedMore);
  }
  EXPECT_EQ(reader.Held(), 0u);
  reader.Append(u"<presence/>");
  ASSERT_EQ(reader.Next(stanza), Result::Stanza);
  EXPECT_EQ(stanza, u"<presence/>");
}

TEST(StreamReader, ManyAttributesAreCheckedForTwins) {
  StreamLimits limits;
  std::u16string tag = u"<m";
  for (int i = 0; i < 200; ++i)
    tag += u" a" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
           std::u16string(1, static_cast<char16_t>(u'A' + i / 10)) + u"='v'";
  {
    StreamReader reader(limits);
    EXPECT_EQ(Feed(reader, {tag + u"/>"}), std::vector<std::u16string>{tag + u"/>"});
  }
  StreamReader reader(limits);
  EXPECT_EQ(Feed(reader, {tag + u" a5Q='w'/>"}), std::vector<std::u16string>{u"(failed)"});
  EXPECT_THAT(reader.Problem(), ::testing::HasSubstr("a5Q appears twice"));
}

// Runs of text and of values are passed over several units at a time. Wherever in a run of
// any length a character stands, it ends the run, is refused, or counts its UTF-8 bytes
// towards the size limit just as it would one by one.
TEST(StreamReader, ReadsEveryCharacterOfALongRun) {
  struct Case {
    const char* what;
    std::u16string open, special, close;
    std::string problem;  // empty when the stanza is taken whole
  };
  const std::vector<Case> cases{
      {"a tag in text", u"<m>", u"<b/>", u"</m>", ""},
      {"a quote in an apostrophe value", u"<m v='", u"\"", u"'/>", ""},
      {"an apostrophe in a quoted value", u"<m v=\"", u"'>", u"\"/>", ""},
      {"white space in text", u"<m>", u"\t\r\n", u"</m>", ""},
      {"white space in a value", u"<m v='", u"\t\r\n", u"'/>", ""},
      {"a '>' in a value", u"<m v='", u">", u"'/>", ""},
      {"letters beyond ASCII in text", u"<m>", u"\u00e9\u20ac\U0001F600\uFFFD", u"</m>", ""},
      {"letters beyond ASCII in a value", u"<m v=\"", u"\u00e9\u20ac\U0001F600", u"\"/>", ""},
      {"a control character in text", u"<m>", u"\x01", u"</m>", "U+0001"},
      {"a control character in a value", u"<m v='", u"\x1f", u"'/>", "U+001F"},
      {"U+FFFE in text", u"<m>", u"\uFFFE", u"</m>", "U+FFFE"},
      {"U+FFFF in a value", u"<m v='", u"\uFFFF", u"'/>", "U+FFFF"},
      {"a '<' in a value", u"<m v='", u"<", u"'/>", "holds a '<'"},
  };
  for (const Case& c : cases) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
        const std::u16string stanza =
            c.open + std::u16string(before, u'a') + c.special + std::u16string(after, u'b') + c.close;
        const auto bytes = static_cast<std::int32_t>(kapi::Utf16ToUtf8(stanza).size());
        const std::string where = std::string(c.what) + ", after " + std::to_string(before) + " letters";
        StreamLimits limits;
        limits.maxStanzaSize = bytes;
        StreamReader reader(limits);
        if (!c.problem.empty()) {
          EXPECT_EQ(Feed(reader, {stanza + u"<n/>"}), std::vector<std::u16string>{u"(failed)"}) << where;
          EXPECT_THAT(reader.Problem(), ::testing::HasSubstr(c.problem)) << where;
          continue;
        }
        EXPECT_EQ(Feed(reader, {stanza + u"<n/>"}), (std::vector<std::u16string>{stanza, u"<n/>"})) << where;
        // One byte less and the same stanza is too large.
        limits.maxStanzaSize = bytes - 1;
        StreamReader smaller(limits);
        EXPECT_EQ(Feed(smaller, {stanza}), std::vector<std::u16string>{u"(failed)"}) << where;
        EXPECT_THAT(smaller.Problem(), ::testing::HasSubstr("larger than")) << where;
      }
    }
  }
}

// The pieces Cuts makes of every stanza, read in the given reads.
std::vector<std::vector<std::u16string>> Pieces(const std::vector<std::u16string>& reads, std::size_t pieceLength) {
  StreamLimits limits;
  StreamReader reader(limits, pieceLength);
  std::vector<std::vector<std::u16string>> out;
  for (const auto& read : reads) {
    reader.Append(read);
    std::u16string_view stanza;
    while (reader.Next(stanza) == Result::Stanza) {
      std::vector<std::u16string> pieces;
      std::size_t from = 0;
      for (const auto cut : reader.Cuts()) {
        pieces.emplace_back(stanza.substr(from, cut - from));
        from = cut;
      }
      pieces.emplace_back(stanza.substr(from));
      out.push_back(std::move(pieces));
      reader.DropTaken();
    }
  }
  return out;
}

TEST(StreamReader, CutsALargeStanzaOnlyAfterWholeMarkup) {
  // Never inside a tag, a value (which may hold '>'), text, a CDATA section or a comment, nor
  // after the end tag that completes the stanza; wherever the reads end.
  const std::vector<std::vector<std::u16string>> expected = {
      {u"<message a='1' b=\"x>y'\">", u"<body>", u"t &amp; <![CDATA[ <x> ]] ]]]>", u"</body>", u"<!-- <b> -- -> -->",
       u"</message>"},
      {u"<presence\tfrom='c@d' />"},
      {u"<iq id='\u00e9\U0001F600'/>"},
      {u"<a:b xmlns:a='u'>", u"<x>", u"</x >", u"</a:b>"},
  };
  EXPECT_EQ(Pieces({kStream}, 1), expected);
  for (std::size_t cut = 1; cut < kStream.size(); ++cut)
    EXPECT_EQ(Pieces({kStream.substr(0, cut), kStream.substr(cut)}, 1), expected) << cut;
  // Pieces are at least the piece length long; a stanza shorter than that stays whole.
  EXPECT_EQ(Pieces({kStream}, 30)[0],
            (std::vector<std::u16string>{u"<message a='1' b=\"x>y'\"><body>", u"t &amp; <![CDATA[ <x> ]] ]]]></body>",
                                         u"<!-- <b> -- -> --></message>"}));
  EXPECT_EQ(Pieces({kStream}, 1000)[0], std::vector<std::u16string>{kExpected[0]});
}

}  // namespace
}  // namespace stanzer
