/*
 * Checks how the opening tag of a peer's stream is found in received text, and how the client's
 * own opening tag is built. FindStreamHeader gives an empty result while the tag is incomplete.
 * Once the tag is complete, it gives the decoded id, the header text and whatever followed. It
 * throws TransportError for text that cannot open a stream. Each parameterised case runs through
 * two tests, one on the whole text and one on every shorter prefix, and BuildStreamHeader is
 * checked for exact output and for how it treats the server name.
 */
#include "net/StreamHeader.h"

#include <gtest/gtest.h>

#include "net/TransportError.h"

using stanzer::net::BuildStreamHeader;
using stanzer::net::FindStreamHeader;
using stanzer::net::TransportError;

namespace {

// received is the whole text as read. id is the expected id after entity decoding, empty when
// absent. rest is the expected text that follows the opening tag.
struct HeaderCase {
  const char* name;
  std::string received;
  std::string id;
  std::string rest;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class FindStreamHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(FindStreamHeaderTest, FindsIdAndRest) {
  const HeaderCase& c = GetParam();
  const auto opening = FindStreamHeader(c.received);
  ASSERT_TRUE(opening);
  EXPECT_EQ(opening->id, c.id);
  EXPECT_EQ(opening->rest, c.rest);
  // Header and rest together give back the received text exactly, so nothing before or after the
  // tag is dropped, such as a declaration or a comment.
  EXPECT_EQ(opening->header + opening->rest, c.received);
}

// Cut anywhere before its end, the header is incomplete; whole, it gives the same answer.
TEST_P(FindStreamHeaderTest, IncompleteUntilTheTagEnds) {
  const HeaderCase& c = GetParam();
  // The length up to and including the tag's closing '>'. For FeaturesInSameText, that is
  // everything before "<stream:features>".
  const std::size_t tagEnd = c.received.size() - c.rest.size();
  // Each prefix must give an empty result without throwing. In GreaterThanInsideValue, a cut just
  // after "a>" inside a quoted value must not be taken as the tag's end.
  for (std::size_t cut = 0; cut < tagEnd; ++cut)
    EXPECT_FALSE(FindStreamHeader(std::string_view(c.received).substr(0, cut))) << "cut at " << cut;
  const auto opening = FindStreamHeader(std::string_view(c.received).substr(0, tagEnd));
  ASSERT_TRUE(opening);
  EXPECT_EQ(opening->id, c.id);
  EXPECT_EQ(opening->rest, "");
}

// All of these are accepted: single or double quotes; '>' and the other quote inside values;
// named, decimal and hex references; spaces around '='; id matched only as a whole attribute name;
// a missing id; leading white space and comments; and another element prefix.
INSTANTIATE_TEST_SUITE_P(
    Servers, FindStreamHeaderTest,
    testing::Values(
        HeaderCase{"DeclarationSingleQuotes",
                   "<?xml version='1.0'?><stream:stream id='10958905' xml:lang='en' "
                   "xmlns:stream='http://etherx.jabber.org/streams' from='localhost' xmlns='jabber:client'>",
                   "10958905", ""},
        HeaderCase{"FeaturesInSameText",
                   "<?xml version='1.0'?><stream:stream xml:lang='en' id='8a1a-2c1b' xmlns='jabber:client' "
                   "xmlns:stream='http://etherx.jabber.org/streams' from='localhost'><stream:features>"
                   "<auth xmlns='http://jabber.org/features/iq-auth'/></stream:features>",
                   "8a1a-2c1b",
                   "<stream:features><auth xmlns='http://jabber.org/features/iq-auth'/></stream:features>"},
        HeaderCase{"NoDeclarationDoubleQuotes", "<stream:stream from=\"x\" id=\"abc\">", "abc", ""},
        HeaderCase{"GreaterThanInsideValue", "<stream:stream from='a>b' id=\"q'>\">", "q'>", ""},
        HeaderCase{"EntitiesInId", "<stream:stream id='a&amp;b&#65;&#x42;&lt;'>", "a&bAB<", ""},
        HeaderCase{"SpaceAroundEquals", "<stream:stream id = 'x1' >", "x1", ""},
        HeaderCase{"IdNotMatchedInsideOtherName", "<stream:stream xid='no' id='yes'>", "yes", ""},
        HeaderCase{"NoId", "<stream:stream from='localhost'>", "", ""},
        HeaderCase{"CommentAndWhiteSpaceFirst", "\xEF\xBB\xBF\n<!-- hello -->\n<stream:stream id='c'>", "c", ""},
        HeaderCase{"OtherPrefix", "<s:stream xmlns:s='http://etherx.jabber.org/streams' id='p'><iq/>", "p", "<iq/>"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Each text is refused outright. Non-XML replies, a DOCTYPE before the stream, an unknown entity
// and an unquoted value all throw, even where the tag is complete.
TEST(FindStreamHeader, RefusesTextThatCannotOpenAStream) {
  for (const char* text : {"HTTP/1.1 400 Bad Request\r\n\r\n", "<html><body>", "<!DOCTYPE x><stream:stream>",
                           "<stream:stream id='&bogus;'>", "<stream:stream id=unquoted>"}) {
    EXPECT_THROW(FindStreamHeader(text), TransportError) << text;
  }
}

TEST(BuildStreamHeader, HasNoDeclarationAndNoVersion) {
  EXPECT_EQ(BuildStreamHeader("jabber.org"),
            "<stream:stream to=\"jabber.org\" xmlns=\"jabber:client\" "
            "xmlns:stream=\"http://etherx.jabber.org/streams\">");
}

TEST(BuildStreamHeader, TrimsAndEscapesTheServer) {
  // Leading and trailing white space and control characters are removed before the name is used.
  EXPECT_EQ(BuildStreamHeader(" \t\x01localhost\r\n"), BuildStreamHeader("localhost"));
  const std::string header = BuildStreamHeader("a\"b&c<d");
  // A quote, an ampersand and a less-than in the name are written as entities inside the
  // double-quoted to attribute.
  EXPECT_NE(header.find("to=\"a&quot;b&amp;c&lt;d\""), std::string::npos) << header;
}

}  // namespace
