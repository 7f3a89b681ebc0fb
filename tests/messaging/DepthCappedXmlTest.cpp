/*
 * Tests the feed that passes XML to a stream reader in pieces and drops element tags nested below
 * a depth cap. AllPieces joins every piece, so each case compares the whole fed text with the
 * expected text. ReadText drives a QXmlStreamReader the way the message reader does, adding the
 * next piece only when the reader reports a premature end. The second test checks three things for
 * piece sizes from one character up: the text read stays the same, no piece is empty and no piece
 * ends in a high surrogate.
 */
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "messaging/DepthCappedXml.h"
#include "support/QtPrinters.h"

using namespace kestrum;

namespace {

// Calls Next until AtEnd, so the result does not depend on where the feed cuts its pieces.
QString AllPieces(QStringView xml, std::size_t maxDepth, qsizetype pieceSize = 16 * 1024) {
  DepthCappedXml feed(xml, maxDepth, pieceSize);
  QString joined;
  while (!feed.AtEnd()) joined += feed.Next();
  return joined;
}

TEST(DepthCappedXml, DeepTagsAreTakenOutAndBreaksTakeTheirPlace) {
  struct Case {
    const char* name;
    QString xml;
    QString fed;
  };
  // With a cap of 2, only <a> and <b> stay as tags; deeper tags vanish but keep their text, so "<c
  // x=\"1\">t<d/></c >u" inside b becomes "tu". After a fault the output ends in "</>" following
  // whatever was already fed.
  for (const Case& c : {
           Case{"nothing deep", "<a><b x='1'>t</b><b/></a>", "<a><b x='1'>t</b><b/></a>"},
           Case{"deep elements keep their text", "<a><b><c x=\"1\">t<d/></c >u</b></a>", "<a><b>tu</b></a>"},
           Case{"a deep br and the end of a deep p break the line",
                "<a><b><br/>1<br>2</br><p>3</p><p/><x:br xmlns:x='urn:x'/></b></a>",
                "<a><b><br/>1<br/>23<br/><br/><br/></b></a>"},
           Case{"quoted '>' and references in deep attributes",
                "<a><b><c t='a > b' u=\"&lt;&#65;&#x42;&amp;\" v = 'w'>t</c></b></a>", "<a><b>t</b></a>"},
           Case{"markup-like text that is no tag stays as it is",
                "<a><b><c><!-- <d> --><![CDATA[<e>]]><?pi <f>?>&lt;g&gt;</c></b></a>",
                "<a><b><!-- <d> --><![CDATA[<e>]]><?pi <f>?>&lt;g&gt;</b></a>"},
           Case{"an end tag that does not match stops the feed", "<a><b><c>t</d></c></b></a>", "<a><b>t</>"},
           Case{"a deep tag that is not well-formed stops the feed", "<a><b>s<c x=1>t</c></b></a>", "<a><b>s</>"},
           Case{"an unknown entity in a deep attribute stops the feed", "<a><b><c x='&e;'>t</c></b></a>", "<a><b></>"},
           Case{"'<' in a deep attribute stops the feed", "<a><b><c x='<'>t</c></b></a>", "<a><b></>"},
           Case{"cut off below the cap", "<a><b><c>t<d>u", "<a><b>tu</>"},
           Case{"a document type goes to the reader as it is", "<!DOCTYPE a [<!ENTITY e '<b>'>]><a><b><c/></b></a>",
                "<!DOCTYPE a [<!ENTITY e '<b>'>]><a><b><c/></b></a>"},
       }) {
    EXPECT_EQ(AllPieces(c.xml, 2), c.fed) << c.name;
  }
}

// Reads the pieces as the message reader does; returns the text, or "error" after a fault.
QString ReadText(QStringView xml, qsizetype pieceSize) {
  DepthCappedXml feed(xml, 2, pieceSize);
  QXmlStreamReader reader;
  QString text;
  for (;;) {
    const auto token = reader.readNext();
    // Only a premature end with pieces still left is a request for more data. Any other Invalid
    // token is a fault, and so is a premature end after the last piece.
    if (token == QXmlStreamReader::Invalid && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
        !feed.AtEnd()) {
      reader.addData(feed.Next());
      continue;
    }
    if (token == QXmlStreamReader::Invalid) return text + "|error";
    if (token == QXmlStreamReader::EndDocument) return text;
    // CDATA sections and resolved references also arrive as Characters tokens, which is why the
    // expected text holds "&", "<" and the raw pair.
    if (token == QXmlStreamReader::Characters) text += reader.text();
  }
}

TEST(DepthCappedXml, TextReadsTheSameHoweverSmallThePieces) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // a surrogate pair
  const QString xml =
      "<a t='&amp;'><b>x" + emoji + "&amp;&#x1F600;<![CDATA[c" + emoji + "]]><c>&lt;" + emoji + "</c><!--n-->y</b></a>";
  const QString text = "x" + emoji + "&" + emoji + "c" + emoji + "<" + emoji + "y";
  // Sizes 1, 2, 3 and 5 cut the input inside tags, references and the surrogate pair.
  for (qsizetype size : {1, 2, 3, 5, 16 * 1024}) {
    EXPECT_EQ(ReadText(xml, size), text) << size;
    // A second root element must still come out as an error, with the "t" read before it kept.
    EXPECT_EQ(ReadText(u"<a>t</a><b/>", size), "t|error") << "a second root, pieces of " << size;
    DepthCappedXml feed(xml, 2, size);
    while (!feed.AtEnd()) {
      const QString piece = feed.Next();
      ASSERT_FALSE(piece.isEmpty()) << size;
      // A piece ending on a high surrogate would split one character across two addData calls.
      EXPECT_FALSE(piece.back().isHighSurrogate()) << "a pair cut in two, pieces of " << size;
    }
  }
  // The mismatched deep end tag stops the feed, so the reader reports an error after reading "t".
  EXPECT_EQ(ReadText(u"<a><b><c>t</d></c></b></a>", 4), "t|error");
}

}  // namespace
