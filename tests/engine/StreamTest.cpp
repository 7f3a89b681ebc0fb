// The received stream under hostile and ordinary servers: keep-alive white space, text that is
// not XML, the server's close, failing notifiers and the limits on what a server may send.
#include <QLoggingCategory>

#include "EngineEnvironment.h"

namespace enginetest {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The exact text the engine must send when received text is not well-formed: the stream error,
// then its own closing tag. Tests compare TakeSent() with it as a whole string, so quoting and
// order must match character for character.
constexpr char kNotWellFormed[] =
    "<stream:error><not-well-formed xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error></stream:stream>";
// Same shape as kNotWellFormed, for a server that passes one of the limits. The Limits cases and
// the unclosed-comment test expect it as the only thing sent.
constexpr char kPolicyViolation[] =
    "<stream:error><policy-violation xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error></stream:stream>";

// Messages written by the engine with their logging category, while it is alive.
class LogCapture {
 public:
  // Installs Capture for the whole process and keeps the handler it replaced. Lines() is one
  // shared static list, so every live LogCapture writes to the same place.
  LogCapture() { previous_ = qInstallMessageHandler(Capture); }
  ~LogCapture() {
    // Puts back the handler found at construction. When previous_ is null, Qt goes back to its
    // default handler.
    qInstallMessageHandler(previous_);
    // Emptying the shared list here is what lets the next test expect an exact count, such as one
    // line.
    Lines().clear();
  }
  // A function-local static, so that Capture, a plain function with no object, can reach the
  // store. It is built on first use.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }

 private:
  // Keeps every message of any type as "category: text", for example "kestrum.stanzer.handler: …".
  // A null category gives a line that starts with ": ".
  static void Capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    Lines().push_back(std::string(context.category ? context.category : "") + ": " + text.toStdString());
  }
  QtMessageHandler previous_ = nullptr;
};

using Stream = ScriptedConnection;

// The presence must be reported at once, even though white space follows it in the same read. A
// read of white space alone gives no event and no reply.
TEST_F(Stream, WhiteSpaceAfterAStanzaDoesNotHoldItBack) {
  Receive("<presence from='c@d'/> ");
  EXPECT_THAT(recorder->events, ElementsAre("Presence c@d"));
  Receive("\r\n");  // a keep-alive on its own
  Receive("<message><body>2</body></message>\n\n");
  EXPECT_THAT(recorder->events, ElementsAre("Presence c@d", "Message 2"));
  EXPECT_TRUE(TakeSent().empty());
}

// Each read ends inside markup that a plain search for '>' would cut wrongly.
TEST_F(Stream, StanzaSplitInsideMarkupArrivesOnceComplete) {
  // Cuts inside a tag, an attribute value holding '>', a comment and a CDATA section.
  Receive("<message from='a@b' id='x>y'><bo");
  Receive("dy>1 <!-- a <comment> -");
  Receive("-> <![CDATA[ 2 ]");
  // Nothing is delivered before "]>" closes the CDATA section.
  EXPECT_TRUE(recorder->events.empty());
  Receive("]> 3</body></message><presence from='c@d'");
  // Body text "1 " + " " + " 2 " + " 3" gives "1   2  3": the comment is dropped and the CDATA
  // content is kept with its spaces.
  EXPECT_THAT(recorder->events, ElementsAre("Message 1   2  3"));
  // The presence from the last read was held back until its "/>" arrived.
  Receive("/>");
  EXPECT_THAT(recorder->events, ElementsAre("Message 1   2  3", "Presence c@d"));
}

// The CDATA content arrives as literal characters. "<b>" is not an element and "&" needs no
// entity.
TEST_F(Stream, CDataIsText) {
  Receive("<message><body>A<![CDATA[<b>&]]>Z</body></message>");
  ASSERT_EQ(recorder->messages.size(), 1u);
  EXPECT_EQ(kapi::ReadUtf8(recorder->messages[0].Get(), &IJabberMessage::get_Body), "A<b>&Z");
}

TEST_F(Stream, ALargeStanzaParsedInPiecesIsTheStanzaAsWritten) {
  // Many times the length of the pieces a large stanza is parsed in, with '>' in values, text,
  // CDATA sections and comments, behind a small stanza in the same read.
  std::string children;
  // Adds children until there are at least 300 << 10 = 307200 characters. Each child gets its own
  // n, so a piece lost or doubled would show up in the comparison.
  for (int i = 0; children.size() < (300u << 10); ++i)
    children +=
        "<x xmlns='urn:t' n='" + std::to_string(i) + "' v='a>b'>t &gt; &amp; u<![CDATA[ c>d ]]><!-- e>f --><y/></x>\n";
  const std::string message = "<message from='a@b'><body>big</body>" + children + "</message>";
  // Small stanzas before and after, in the same read, check that the events come in stream order
  // around the large one.
  Receive("<presence from='c@d'/>" + message + "<presence from='e@f'/>");
  EXPECT_THAT(recorder->events, ElementsAre("Presence c@d", "Message big", "Presence e@f"));
  ASSERT_EQ(recorder->messages.size(), 1u);
  ComPtr<IXMLElement> received;
  kapi::Check(recorder->messages[0]->get_XML(received.Out()));
  // The same text parsed on its own serves as the reference. The received message must match it,
  // not just some fixed string.
  const auto whole = ParseXML(message);
  EXPECT_EQ(kapi::ReadUtf8(received.Get(), &IXMLElement::get_InnerXML),
            kapi::ReadUtf8(whole.Get(), &IXMLElement::get_InnerXML));
  // The elements too: every child, each with its content.
  const auto childrenOf = [](IXMLElement* element) {
    ComPtr<IXMLElementList> list;
    kapi::Check(element->get_Children(list.Out()));
    std::int32_t count = 0;
    kapi::Check(list->get_Count(&count));
    std::string all;
    // Collects the XML of every x child in order, so two lists compare equal only when each child
    // and its content are the same.
    for (std::int32_t i = 0; i < count; ++i) {
      ComPtr<IXMLElement> child;
      kapi::Check(list->get_Items(i, child.Out()));
      // Not the body: the message's own look-ups leave their traces on it.
      if (kapi::ReadUtf8(child.Get(), &IXMLNode::get_Name) == "x")
        all += kapi::ReadUtf8(child.Get(), &IXMLElement::get_XML) + "\n";
    }
    return all;
  };
  EXPECT_EQ(childrenOf(received.Get()), childrenOf(whole.Get()));
}

struct BrokenCase {
  const char* name;
  std::string text;     // arrives between a message before and a message after
  std::string problem;  // part of the reason written to the log
};
// Gives gtest the case name for failure output, instead of the raw bytes of text.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class NotWellFormed : public ScriptedConnection, public ::testing::WithParamInterface<BrokenCase> {};

// The message before the broken text is delivered, then the error event. The message after it is
// never delivered, and exactly one warning names the problem.
TEST_P(NotWellFormed, EndsTheStreamAfterTheStanzasBefore) {
  const auto& c = GetParam();
  Receive("<message><body>before</body></message>" + c.text + "<message><body>after</body></message>");
  EXPECT_THAT(recorder->events, ElementsAre("Message before", "Error 8"));
  EXPECT_THAT(TakeSent(), ElementsAre(kNotWellFormed));
  const auto warnings = TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("not well-formed XML"));
  EXPECT_THAT(warnings[0], HasSubstr(c.problem));
  // The broken stream is gone: a new one starts clean.
  Receive("<message><body>new</body></message>");
  EXPECT_EQ(recorder->events.back(), "Message new");
}

// The s suffix makes the literals std::string with the embedded NUL kept. Without it, the text
// would stop at the '\0'. The last argument names each case by its name field, which must be a
// valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotWellFormed,
    ::testing::Values(BrokenCase{"Nul", "<message><body>a\0b"s, "U+0000"},
                      BrokenCase{"NulBetweenStanzas", " \0 "s, "U+0000"},
                      BrokenCase{"ControlCharacter", "<presence>\x01</presence>", "U+0001"},
                      BrokenCase{"NonCharacter", "<presence>\xEF\xBF\xBE</presence>", "U+FFFE"},
                      BrokenCase{"DuplicateAttribute", "<presence to='a' from='b' to='c'/>", "to appears twice"},
                      BrokenCase{"StrayEndTag", "</presence>", "</presence>"},
                      BrokenCase{"MismatchedEndTag", "<message><body>x</message></body>", "</message>"},
                      BrokenCase{"LessThanStartsNoTag", "<message>< body/></message>", "'<'"},
                      BrokenCase{"LessThanInAttribute", "<presence from='a<b'/>", "'<'"},
                      BrokenCase{"UnquotedAttribute", "<presence from=a/>", "quoted"},
                      BrokenCase{"Doctype", "<!DOCTYPE x>", "declaration"}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's closing tag gets our own closing tag back, not a stream error. The message before
// it is still delivered first.
TEST_F(Stream, ServerCloseIsAnsweredAndReportedAsALostConnection) {
  Receive("<message><body>last words</body></message></stream:stream>");
  EXPECT_THAT(recorder->events, ElementsAre("Message last words", "Error 7"));
  EXPECT_THAT(TakeSent(), ElementsAre("</stream:stream>"));
  const auto warnings = TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("closed by the server"));
}

// Half a closing tag is held back: no event until the tag is complete.
TEST_F(Stream, ServerCloseSplitOverReads) {
  Receive("</stream:");
  EXPECT_TRUE(recorder->events.empty());
  Receive("stream>");
  EXPECT_THAT(recorder->events, ElementsAre("Error 7"));
}

// Fails on the first message it sees, once.
class FailingNotifier : public kapi::Object<IJCMessageNotifier, IJCTextNotifier> {
 public:
  // Only the first call fails. It returns whatever kapi::Guard makes of the thrown error, and the
  // test expects that error's text in the log.
  HRESULT OnMessage(IJabberMessage*) override {
    if (failed_) return S_OK;
    failed_ = true;
    return kapi::Guard([] { throw kapi::Error("notifier broke"); });
  }
  HRESULT OnText(BSTR, std::int32_t direction) override {
    // Fails only for direction 0, and only once failText is set. Any other call succeeds.
    if (direction == 0 && failText) return kapi::Guard([] { throw kapi::Error("trace broke"); });
    return S_OK;
  }
  bool failText = false;

 private:
  bool failed_ = false;
};

// One notifier failing must cost only the stanza it failed on, with no effect on later stanzas or
// on the stream.
TEST_F(Stream, FailingNotifierCostsOnlyItsOwnStanza) {
  LogCapture log;
  // The failing notifier first, so that it stands before the recorder.
  kapi::Check(client->RemoveNotifier(recorder->Unknown()));
  auto failing = kapi::Make<FailingNotifier>();
  kapi::Check(client->RegisterNotifier(failing->Unknown()));
  kapi::Check(client->RegisterNotifier(recorder->Unknown()));
  Receive("<message><body>1</body></message><message><body>2</body></message><presence from='c@d'/>");
  // The recorder stands after the failing notifier, so it misses the first message only.
  EXPECT_THAT(recorder->events, ElementsAre("Message 2", "Presence c@d"));
  // Exactly one line is logged, under the handler category, naming the kind of stanza and the
  // error text.
  ASSERT_EQ(LogCapture::Lines().size(), 1u);
  EXPECT_THAT(LogCapture::Lines()[0], HasSubstr("kestrum.stanzer.handler: "));
  EXPECT_THAT(LogCapture::Lines()[0], HasSubstr("a message"));
  EXPECT_THAT(LogCapture::Lines()[0], HasSubstr("notifier broke"));
  EXPECT_TRUE(TakeSent().empty());  // the stream goes on

  // From here on the text notifier fails. The message must still reach the recorder, and the
  // failure adds a second log line.
  failing->failText = true;
  Receive("<message><body>3</body></message>");
  EXPECT_EQ(recorder->events.back(), "Message 3");
  ASSERT_EQ(LogCapture::Lines().size(), 2u);
  EXPECT_THAT(LogCapture::Lines()[1], HasSubstr("trace broke"));
}

// An unknown root is logged, not treated as broken XML. The message after it is still delivered.
TEST_F(Stream, UnknownRootIsReportedAndTheStreamGoesOn) {
  LogCapture log;
  Receive("<foo/><message><body>after</body></message>");
  EXPECT_THAT(recorder->events, ElementsAre("Message after"));
  ASSERT_EQ(LogCapture::Lines().size(), 1u);
  EXPECT_THAT(LogCapture::Lines()[0], HasSubstr("Invalid Root Element Name"));
}

struct LimitCase {
  const char* name;
  // A pointer to one setter of IJCLimitSupport, so one test body can set any of the limits.
  HRESULT (IJCLimitSupport::*put)(std::int32_t);
  std::int32_t limit;
  std::string withinLimit;  // a stanza just inside the limit
  std::string pastLimit;    // the same just past it
};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

// The message is level 1 and holds depth - 1 nested x elements. Nested(5) is
// "<message><body>n</body><x><x><x><x></x></x></x></x></message>", deepest at level 5. Nested(6)
// reaches level 6.
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth - 1; ++i) {
    open += "<x>";
    close = "</x>" + close;
  }
  return "<message><body>n</body>" + open + close + "</message>";
}
// A message of exactly size bytes of UTF-8; its body holds two-byte characters.
std::string MessageOfSize(std::size_t size) {
  // frame is 32 bytes. For size 300 the loop adds 134 "é" (268 bytes), giving exactly 300. For 301
  // it stops at the same 268, and one "n" makes 301.
  const std::string frame = "<message><body></body></message>";
  std::string body;
  while (frame.size() + body.size() + 2 <= size) body += "é";
  if (frame.size() + body.size() < size) body += "n";
  return "<message><body>" + body + "</body></message>";
}
std::string AttributeOfSize(std::size_t size) {
  // size - 2 'v' plus the two-byte "é" make the value exactly size bytes of UTF-8. size must be at
  // least 2, since the subtraction is unsigned.
  return "<message id='" + std::string(size - 2, 'v') + "é'><body>n</body></message>";
}

class Limits : public ScriptedConnection, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, PassingALimitEndsTheStreamWithPolicyViolation) {
  const auto& c = GetParam();
  auto limits = client.As<IJCLimitSupport>();
  ASSERT_TRUE(limits);
  // Sets only the limit this case is about. All other limits keep their defaults.
  kapi::WriteValue(limits.Get(), c.put, c.limit);
  Receive(c.withinLimit);
  ASSERT_EQ(recorder->messages.size(), 1u);
  EXPECT_TRUE(TakeSent().empty());
  // Past the limit, in small reads as a server would send it.
  for (std::size_t i = 0; i < c.pastLimit.size() && recorder->events.size() == 1; i += 7)
    Receive(c.pastLimit.substr(i, 7));
  // The read loop stops as soon as any event after the first arrives. Still one message means the
  // stanza past the limit was never delivered.
  EXPECT_EQ(recorder->messages.size(), 1u);
  EXPECT_THAT(TakeSent(), ElementsAre(kPolicyViolation));
  EXPECT_EQ(recorder->events.back(), "Error 8");
  const auto warnings = TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  // The warning must quote the number of the limit that was passed.
  EXPECT_THAT(warnings[0], HasSubstr(std::to_string(c.limit)));
}

// EmptyElementDepth shows that an empty element counts as a level. <message><x/></message> is
// depth 2 and accepted, while the y inside x makes depth 3.
INSTANTIATE_TEST_SUITE_P(Cases, Limits,
                         ::testing::Values(LimitCase{"StanzaSize", &IJCLimitSupport::put_MaxStanzaSize, 300,
                                                     MessageOfSize(300), MessageOfSize(301)},
                                           LimitCase{"Depth", &IJCLimitSupport::put_MaxStanzaDepth, 5, Nested(5),
                                                     Nested(6)},
                                           LimitCase{"EmptyElementDepth", &IJCLimitSupport::put_MaxStanzaDepth, 2,
                                                     "<message><x/></message>", "<message><x><y/></x></message>"},
                                           LimitCase{"AttributeSize", &IJCLimitSupport::put_MaxAttributeSize, 100,
                                                     AttributeOfSize(100), AttributeOfSize(101)}),
                         [](const auto& info) { return std::string(info.param.name); });

// "<!-- " plus 20 reads of 100 characters is 2005 units held with no stanza started. They must
// count against the 1000-byte limit all the same.
TEST_F(Stream, UnclosedCommentBetweenStanzasCountsAgainstTheSizeLimit) {
  auto limits = client.As<IJCLimitSupport>();
  kapi::Check(limits->put_MaxStanzaSize(1000));
  Receive("<!-- ");
  for (int i = 0; i < 20; ++i) Receive(std::string(100, 'c'));
  EXPECT_THAT(TakeSent(), ElementsAre(kPolicyViolation));
  EXPECT_THAT(recorder->events, ElementsAre("Error 8"));
}

}  // namespace
}  // namespace enginetest
