// The stream reader on its own: where it cuts the stream, whatever the reads, and what it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StreamReader.h"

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

}  // namespace
}  // namespace stanzer
