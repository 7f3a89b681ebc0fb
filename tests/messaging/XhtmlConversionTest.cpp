#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "messaging/XhtmlReader.h"
#include "messaging/XhtmlWriter.h"
#include "support/QtPrinters.h"

using namespace kestrum;

namespace {

// Reads the XHTML into a fresh document; the document's default font is the one spans that
// match it are left out for.
struct ReadResult {
  std::unique_ptr<QTextDocument> document = std::make_unique<QTextDocument>();
  bool wellFormed = false;
};

ReadResult Read(const QString& xhtml) {
  ReadResult result;
  QFont base(QStringLiteral("DejaVu Sans"));
  base.setPointSize(10);
  result.document->setDefaultFont(base);
  QTextCursor cursor(result.document.get());
  result.wellFormed = InsertXhtml(cursor, xhtml);
  return result;
}

QTextCharFormat FormatAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(position + 1);  // the format of the character before the cursor
  return cursor.charFormat();
}

struct Case {
  const char* name;
  QString xhtml;
  QString text;      // the document's plain text
  QString expected;  // what the document writes back; empty: the input itself
};

const QString kRed12 = QStringLiteral(R"(<span style="font-family:Arial;font-size:12pt;color:#ff0000">)");

std::vector<Case> Cases() {
  return {
      {"plain", "<body>hello world</body>", "hello world", {}},
      {"empty", "<body></body>", "", {}},
      {"breaks", "<body>one<br/>two<br/><br/>three</body>", "one\ntwo\n\nthree", {}},
      {"markup characters", "<body>&amp;&lt;&gt;&quot;&apos; a&amp;b</body>", "&<>\"' a&b", {}},
      {"unescaped once", "<body>&amp;lt;b&amp;gt;</body>", "&lt;b&gt;", {}},
      {"bold", "<body>a<strong>b</strong>c</body>", "abc", {}},
      {"bold and italic nested", "<body><strong>b<em>bi</em></strong><em>i</em></body>", "bbii", {}},
      {"red 12 point with braces", "<body>" + kRed12 + R"({x} \ }</span></body>)", R"({x} \ })", {}},
      {"bold, italic, then a font change",
       R"(<body><strong>a<em>b<span style="font-family:Arial;font-size:14pt"><strong><em>c</em></strong></span></em></strong></body>)",
       "abc",
       {}},
      {"underline",
       R"(<body><span style="font-family:Arial;font-size:10pt;text-decoration: underline">u</span></body>)",
       "u",
       {}},
      {"span then plain text", R"(<body><span style="font-family:Arial;font-size:12pt">a</span>b</body>)", "ab", {}},
      {"family with spaces and markup characters",
       R"(<body><span style="font-family:Times &amp; &quot;New&quot; Roman;font-size:11pt">t</span></body>)",
       "t",
       {}},
      {"message wrapper and paragraphs",
       "<html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>"
       "<p>hi</p><p>there</p></body></html>",
       "hi\nthere\n", "<body>hi<br/>there<br/></body>"},
      {"line feeds in text are not breaks", "<body>a\nb\r\nc</body>", "abc", "<body>abc</body>"},
      {"other elements give their text only",
       "<body>a<img src='http://example.org/x.png' alt='alt'/><script>alert(1)</script>"
       "<table><tr><td>c</td></tr></table><a href='javascript:alert(1)'>d</a></body>",
       "aalert(1)cd", "<body>aalert(1)cd</body>"},
      {"bold by style", "<body><span style='font-weight: bold'>b</span></body>", "b",
       "<body><strong>b</strong></body>"},
      {"size clamped up", "<body><span style='font-family:Arial;font-size:1pt'>s</span></body>", "s",
       R"(<body><span style="font-family:Arial;font-size:6pt">s</span></body>)"},
      {"size clamped down", "<body><span style='font-family:Arial;font-size:5000pt'>s</span></body>", "s",
       R"(<body><span style="font-family:Arial;font-size:72pt">s</span></body>)"},
      {"lone hash is black", "<body><span style='font-family:Arial;font-size:12pt;color:#'>k</span></body>", "k",
       R"(<body><span style="font-family:Arial;font-size:12pt;color:#000000">k</span></body>)"},
      {"bad colour and unknown properties ignored",
       "<body><span style='color:red;background:url(http://x/);font-family:Arial;font-size:12pt'>k</span></body>", "k",
       R"(<body><span style="font-family:Arial;font-size:12pt">k</span></body>)"},
      {"quoted family", "<body><span style=\"font-family:'Arial';font-size:12pt\">q</span></body>", "q",
       R"(<body><span style="font-family:Arial;font-size:12pt">q</span></body>)"},
  };
}

class XhtmlCases : public testing::TestWithParam<Case> {};

TEST_P(XhtmlCases, ReadsTheTextAndWritesTheExpectedXhtml) {
  const Case& c = GetParam();
  const ReadResult read = Read(c.xhtml);
  EXPECT_TRUE(read.wellFormed);
  EXPECT_EQ(read.document->toPlainText(), c.text);
  const QString written = DocumentToXhtml(*read.document);
  EXPECT_EQ(written, c.expected.isEmpty() ? c.xhtml : c.expected);
  // What we write reads back to the same XHTML.
  EXPECT_EQ(DocumentToXhtml(*Read(written).document), written);
}

INSTANTIATE_TEST_SUITE_P(Strings, XhtmlCases, testing::ValuesIn(Cases()), [](const auto& info) {
  QString name = QString::fromLatin1(info.param.name);
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
  return name.toStdString();
});

TEST(XhtmlReader, FormatsOfTheAllowedSubset) {
  const ReadResult read =
      Read("<body>" + kRed12 +
           R"(r<strong>b<em>i</em></strong></span><span style="text-decoration:underline">u</span></body>)");
  const QTextDocument& doc = *read.document;
  EXPECT_EQ(FormatAt(doc, 0).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatAt(doc, 0).fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
  EXPECT_EQ(FormatAt(doc, 0).fontPointSize(), 12);
  EXPECT_EQ(FormatAt(doc, 1).fontWeight(), QFont::Bold);
  EXPECT_FALSE(FormatAt(doc, 1).fontItalic());
  EXPECT_TRUE(FormatAt(doc, 2).fontItalic());
  EXPECT_EQ(FormatAt(doc, 2).foreground().color(), QColor(255, 0, 0));
  // Closing the span restores what was below it.
  EXPECT_FALSE(FormatAt(doc, 3).hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_TRUE(FormatAt(doc, 3).fontUnderline());
}

TEST(XhtmlReader, LinksOnlyToOpenableAddresses) {
  const ReadResult read = Read(
      "<body><a href='https://example.org/a?b=1&amp;c=2'>web</a><a href='xmpp:juliet@example.com'>chat</a>"
      "<a href='javascript:alert(1)'>js</a><a href='file:///etc/passwd'>file</a><a>none</a></body>");
  const QTextDocument& doc = *read.document;
  EXPECT_EQ(doc.toPlainText(), "webchatjsfilenone");
  EXPECT_EQ(FormatAt(doc, 0).anchorHref(), "https://example.org/a?b=1&c=2");
  EXPECT_EQ(FormatAt(doc, 3).anchorHref(), "xmpp:juliet@example.com");
  for (int at = 7; at < doc.characterCount() - 1; ++at) EXPECT_FALSE(FormatAt(doc, at).isAnchor()) << at;
}

TEST(XhtmlReader, LinksShowTheLinkColourButDoNotSendIt) {
  const QColor link = QGuiApplication::palette().color(QPalette::Link);
  const ReadResult read = Read(
      "<body><a href='https://example.org/'>web</a>after<span style='color:#00ff00'><a "
      "href='https://example.org/'>green</a></span><a href='https://example.org/'><span "
      "style='color:#ff0000'>red</span></a></body>");
  const QTextDocument& doc = *read.document;
  ASSERT_EQ(doc.toPlainText(), "webaftergreenred");
  EXPECT_EQ(FormatAt(doc, 0).foreground().color(), link);
  EXPECT_FALSE(FormatAt(doc, 3).hasProperty(QTextFormat::ForegroundBrush)) << "the colour ends with the link";
  EXPECT_EQ(FormatAt(doc, 8).foreground().color(), QColor(0, 255, 0)) << "the sender's colour stays";
  EXPECT_EQ(FormatAt(doc, 13).foreground().color(), QColor(255, 0, 0));
  const QString written = DocumentToXhtml(doc);
  EXPECT_FALSE(written.contains(link.name())) << written.toStdString();
  EXPECT_TRUE(written.contains("color:#00ff00")) << written.toStdString();
  EXPECT_TRUE(written.contains("color:#ff0000")) << written.toStdString();
}

TEST(XhtmlReader, FaultsKeepWhatCameBefore) {
  struct Fault {
    QString xhtml;
    QString text;
  };
  for (const Fault& f :
       {Fault{"<body><strong>ok</strong><span>cut</span>", "okcut"}, Fault{"<body>a</strong>b</body>", "a"},
        Fault{"<!DOCTYPE body [<!ENTITY x 'boom'>]><body>&x;</body>", ""}, Fault{"<body>&nbsp;x</body>", ""},
        Fault{"no markup at all", ""}, Fault{"<body>one</body><body>two</body>", "one"}}) {
    const ReadResult read = Read(f.xhtml);
    EXPECT_FALSE(read.wellFormed) << f.xhtml.toStdString();
    EXPECT_EQ(read.document->toPlainText(), f.text) << f.xhtml.toStdString();
  }
}

TEST(XhtmlReader, NoPicturesOrResourcesEverEnterTheDocument) {
  const ReadResult read =
      Read(QString("<body><img src='file:///etc/hostname'/>a") + QChar(0xFFFC) + "b" + QChar(0x2029) + "c</body>");
  const QTextDocument& doc = *read.document;
  EXPECT_EQ(doc.toPlainText(), "a b c");
  EXPECT_EQ(doc.blockCount(), 1);
  for (QTextBlock::iterator it = doc.begin().begin(); !it.atEnd(); ++it)
    EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
}

TEST(XhtmlReader, DeepNestingIsReadWithoutRecursion) {
  constexpr int depth = 100000;
  QString xhtml = "<body>";
  for (int i = 0; i < depth; ++i) xhtml += "<span style='color:#00ff00'><strong>";
  xhtml += "deep";
  for (int i = 0; i < depth; ++i) xhtml += "</strong></span>";
  xhtml += "after</body>";
  const ReadResult read = Read(xhtml);
  EXPECT_TRUE(read.wellFormed);
  EXPECT_EQ(read.document->toPlainText(), "deepafter");
  EXPECT_EQ(FormatAt(*read.document, 0).foreground().color(), QColor(0, 255, 0));
  EXPECT_EQ(
      DocumentToXhtml(*read.document),
      R"(<body><strong><span style="font-family:DejaVu Sans;font-size:10pt;color:#00ff00"><strong>deep</strong></span></strong>after</body>)");
}

TEST(XhtmlReader, FormattingStopsAtTheDeepestLevelButTextAndBreaksGoOn) {
  // With the body, the em is the deepest element that still formats.
  QString xhtml = "<body>";
  for (std::size_t i = 2; i < kMaxFormattingDepth; ++i) xhtml += "<span>";
  xhtml += "<em>in<strong>out<br/>next<a href='https://example.org/'>link</a></strong>tail</em>";
  for (std::size_t i = 2; i < kMaxFormattingDepth; ++i) xhtml += "</span>";
  xhtml += "<strong>bold</strong></body>";
  const ReadResult read = Read(xhtml);
  const QTextDocument& doc = *read.document;
  EXPECT_TRUE(read.wellFormed);
  EXPECT_EQ(doc.toPlainText(), "inout\nnextlinktailbold");
  EXPECT_EQ(doc.blockCount(), 2);
  // The last level that formats still does; the one below it is counted, not applied.
  EXPECT_TRUE(FormatAt(doc, 0).fontItalic());
  EXPECT_TRUE(FormatAt(doc, 2).fontItalic());
  EXPECT_NE(FormatAt(doc, 2).fontWeight(), QFont::Bold);
  EXPECT_FALSE(FormatAt(doc, 10).isAnchor());
  EXPECT_TRUE(FormatAt(doc, 14).fontItalic());
  // Every end tag past the deepest level is matched, so the text after the spans is bold only.
  EXPECT_EQ(FormatAt(doc, 18).fontWeight(), QFont::Bold);
  EXPECT_FALSE(FormatAt(doc, 18).fontItalic());
}

TEST(XhtmlReader, FarBelowTheDeepestLevelTextBreaksAndFaultsAreAsAnywhere) {
  struct Case {
    QString inner;
    QString text;
    bool wellFormed;
  };
  for (const Case& c : {
           Case{"a<p>b</p>c<p/>d<br>e</br>f", "ab\nc\nd\nef", true},
           Case{"<span style='color:#ff0000'>&lt;&#x41;&amp;</span><!-- <br/> --><![CDATA[<br/>]]>", "<A&<br/>", true},
           Case{"a</em>b", "a", false},
           Case{"a<span style='<'>b</span>", "a", false},
           Case{"a<span style='&nbsp;'>b</span>", "a", false},
           Case{"a<span", "a", false},
       }) {
    // Inside a hundred spans as right inside the body.
    for (int depth : {0, 100}) {
      const ReadResult read =
          Read("<body>" + QString("<span>").repeated(depth) + c.inner + QString("</span>").repeated(depth) + "</body>");
      EXPECT_EQ(read.wellFormed, c.wellFormed) << depth << " " << c.inner.toStdString();
      EXPECT_EQ(read.document->toPlainText(), c.text) << depth << " " << c.inner.toStdString();
    }
  }
  // Cut off deep inside: what was read stays.
  const ReadResult cut = Read("<body>" + QString("<span>x").repeated(100) + "<span>");
  EXPECT_FALSE(cut.wellFormed);
  EXPECT_EQ(cut.document->toPlainText(), QString("x").repeated(100));
}

TEST(XhtmlReader, LongMessagesReadWhole) {
  // Far longer than one piece handed to the stream reader, with references and surrogate pairs
  // falling on every offset.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  QString xhtml = "<body><strong>";
  QString text;
  for (int i = 0; i < 20000; ++i) {
    xhtml += "&amp;" + emoji + QString(i % 7, u'x');
    text += "&" + emoji + QString(i % 7, u'x');
  }
  xhtml += "</strong></body>";
  const ReadResult read = Read(xhtml);
  EXPECT_TRUE(read.wellFormed);
  EXPECT_EQ(read.document->toPlainText(), text);
  EXPECT_EQ(FormatAt(*read.document, text.size() - 1).fontWeight(), QFont::Bold);
}

TEST(XhtmlWriter, FormattingTurnedOffInsideASpanIsNotCarriedOn) {
  QTextDocument doc;
  QFont base(QStringLiteral("DejaVu Sans"));
  base.setPointSize(10);
  doc.setDefaultFont(base);
  QTextCursor cursor(&doc);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat boldRed = bold;
  boldRed.setForeground(QColor(255, 0, 0));
  QTextCharFormat red;
  red.setForeground(QColor(255, 0, 0));
  cursor.insertText("a", bold);
  cursor.insertText("b", boldRed);
  cursor.insertText("c", red);
  cursor.insertText("d", QTextCharFormat());
  const QString span = R"(<span style="font-family:DejaVu Sans;font-size:10pt;color:#ff0000">)";
  const QString xhtml = DocumentToXhtml(doc);
  EXPECT_EQ(xhtml, "<body><strong>a" + span + "<strong>b</strong></span></strong>" + span + "c</span>d</body>");
  // Read back, each letter has its own formatting again.
  const ReadResult read = Read(xhtml);
  EXPECT_EQ(FormatAt(*read.document, 2).fontWeight(), QFont::Normal);
  EXPECT_EQ(FormatAt(*read.document, 2).foreground().color(), QColor(255, 0, 0));
  EXPECT_FALSE(FormatAt(*read.document, 3).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(XhtmlWriter, LineBreaksInsideAParagraphAndPlainText) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  cursor.insertText(QString("a") + QChar::LineSeparator + "b");
  cursor.insertBlock();
  cursor.insertText("c");
  EXPECT_EQ(DocumentToXhtml(doc), "<body>a<br/>b<br/>c</body>");
  EXPECT_EQ(PlainTextToXhtml("a\r\nb & <c>\n"), "<body>a<br/>b &amp; &lt;c&gt;<br/></body>");
}

}  // namespace
