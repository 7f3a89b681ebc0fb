// Decoding the stream read by read, spotting stream errors, and keeping secrets off the trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReceivedText.h"
#include "TraceMask.h"
#include "kapi/Utf.h"

namespace enginetest {
namespace {

std::string U8(const std::u16string& s) { return kapi::Utf16ToUtf8(s); }

TEST(ReceivedTextDecoder, ACharacterSplitBetweenReadsArrivesWhole) {
  const std::string text = "a€b😀";  // 1, 3, 1 and 4 bytes
  for (std::size_t split = 0; split <= text.size(); ++split) {
    stanzer::ReceivedTextDecoder decoder;
    const auto first = decoder.Decode(std::string_view(text).substr(0, split));
    const auto second = decoder.Decode(std::string_view(text).substr(split));
    EXPECT_EQ(U8(first + second), text) << "split at " << split;
  }
}

TEST(ReceivedTextDecoder, ByteByByteStillDecodesEverything) {
  const std::string text = "<body>Grüße ✓ 😀</body>";
  stanzer::ReceivedTextDecoder decoder;
  std::u16string all;
  for (char c : text) all += decoder.Decode(std::string_view(&c, 1));
  EXPECT_EQ(U8(all), text);
}

TEST(StreamErrorWatch, SeesTheErrorAlsoWhenSplit) {
  struct Case {
    std::vector<std::u16string> reads;
    bool seen;
  };
  const Case cases[] = {
      {{u"<stream:error><conflict/></stream:error>"}, true},
      {{u"<stream:error/>"}, true},
      {{u"<stream:error xmlns='x'>"}, true},
      {{u"<message/><stream:er", u"ror><x/></stream:error>"}, true},
      {{u"<message><body>stream:error</body></message>"}, false},
      {{u"<stream:errors>"}, false},
  };
  for (const auto& c : cases) {
    stanzer::StreamErrorWatch watch;
    bool seen = false;
    for (const auto& read : c.reads) seen = watch.Seen(read) || seen;
    EXPECT_EQ(seen, c.seen) << U8(c.reads.front());
  }
}

TEST(StreamErrorWatch, FindsWhereTheErrorStarts) {
  stanzer::StreamErrorWatch watch;
  EXPECT_EQ(watch.Find(u"<message/><stream:error/>"), 10u);
  stanzer::StreamErrorWatch split;
  EXPECT_EQ(split.Find(u"<message/><stream:er"), std::u16string_view::npos);
  // Begun in the earlier read: nothing of this one comes before it.
  EXPECT_EQ(split.Find(u"ror><x/></stream:error>"), 0u);
}

// Wherever the reads are cut, the error is reported once its opening is complete, at its place
// in the read that completes it; look-alikes before it are passed over.
TEST(StreamErrorWatch, ReportsThePlaceForEveryCutBetweenTwoReads) {
  for (const std::u16string prefix : {u"", u"<m/>", u"<stream:errors/><stream:erro x='<'/><b>t</b>"}) {
    const std::u16string text = prefix + u"<stream:error><conflict/></stream:error>";
    const std::size_t errorAt = prefix.size();
    const std::size_t complete = errorAt + std::u16string_view(u"<stream:error>").size();
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      stanzer::StreamErrorWatch watch;
      const auto first = watch.Find(std::u16string_view(text).substr(0, cut));
      const auto second = watch.Find(std::u16string_view(text).substr(cut));
      if (cut >= complete) {
        EXPECT_EQ(first, errorAt) << U8(prefix) << " cut at " << cut;
      } else {
        EXPECT_EQ(first, std::u16string_view::npos) << U8(prefix) << " cut at " << cut;
        EXPECT_EQ(second, cut <= errorAt ? errorAt - cut : 0u) << U8(prefix) << " cut at " << cut;
      }
    }
  }
}

TEST(MaskSecrets, HidesPasswordDigestAndSaslContentsOnly) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"<query><username>u</username><password>s3cret</password><resource>r</resource></query>",
       u"<query><username>u</username><password>********</password><resource>r</resource></query>"},
      {u"<digest>0123abcd</digest>", u"<digest>********</digest>"},
      {u"<password xmlns='x'>a&amp;b</password><password>two</password>",
       u"<password xmlns='x'>********</password><password>********</password>"},
      // Empty or empty-tag fields (a registration form asking) and look-alike names stay.
      {u"<password/><password></password><passwords>x</passwords>",
       u"<password/><password></password><passwords>x</passwords>"},
      // Escaped text in a message is no element.
      {u"<body>&lt;password&gt;x&lt;/password&gt;</body>", u"<body>&lt;password&gt;x&lt;/password&gt;</body>"},
      // Cut off at the end of the text: hidden all the same.
      {u"<password>abc", u"<password>********"},
      // SASL: every message of the exchange, whichever side sends it; an empty success stays.
      {u"<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>AHUAcA==</auth>",
       u"<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>********</auth>"},
      {u"<challenge xmlns='s'>cj1h</challenge><response xmlns='s'>Yz1i</response><success xmlns='s'>dj1j</success>",
       u"<challenge xmlns='s'>********</challenge><response xmlns='s'>********</response>"
       u"<success xmlns='s'>********</success>"},
      {u"<success xmlns='s'/><authenticate>x</authenticate>", u"<success xmlns='s'/><authenticate>x</authenticate>"},
      // Each on its own, with nothing before it that gives the text away.
      {u"<response xmlns='s'>Yz1i</response>", u"<response xmlns='s'>********</response>"},
      {u"<r/><success xmlns='s'>dj1j</success>", u"<r/><success xmlns='s'>********</success>"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(U8(stanzer::MaskSecrets(in)), U8(out)) << U8(in);
}

}  // namespace
}  // namespace enginetest
