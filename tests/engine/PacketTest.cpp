/*
 * Checks that message, presence and info-query packets made by kind name build the expected XML
 * from their properties, and fill their properties back from received stanzas. Most tests go
 * through two helpers: BuiltXML builds a packet and serializes its element, and Interpreted parses
 * a stanza, hands it to the packet and reads it. Parameterized suites compare whole built strings
 * case by case. Outline turns an element tree into a compact string, so tests can check what
 * reading and building leave on the element itself.
 */
#include "EngineEnvironment.h"

namespace enginetest {
namespace {

// Calls BuildXML before get_XML, so the element read back reflects the properties set so far, and
// returns its serialized UTF-8 text. Every call's result passes through kapi::Check.
std::string BuiltXML(IJabberPacket* packet) {
  kapi::Check(packet->BuildXML());
  ComPtr<IXMLElement> xml;
  kapi::Check(packet->get_XML(xml.Out()));
  return kapi::ReadUtf8(xml.Get(), &IXMLElement::get_XML);
}

// Order matters: the parsed element is handed over with put_XML, and only then does InterpretXML
// fill the properties from it. The packet is returned as interface I, so callers can use the typed
// getters directly.
template <class I>
ComPtr<I> Interpreted(const char16_t* id, const std::string& stanza) {
  auto packet = Create<I>(id);
  kapi::Check(packet->put_XML(ParseXML(stanza).Get()));
  kapi::Check(packet->InterpretXML());
  return packet;
}

// The properties are set in the order to, body, id, type, yet the attributes come out as to, id,
// type, with the body as a child after them.
TEST(MessageBuild, AttributesInOrderAndBody) {
  auto message = Create<IJabberMessage>(u"Kestrum.Jabber.Message");
  kapi::Check(message->put_ToJID(MakeJID("a@b").Get()));
  kapi::WriteUtf8(message.Get(), &IJabberMessage::put_Body, "hi");
  kapi::WriteUtf8(message.Get(), &IJabberMessage::put_PacketID, "x1");
  kapi::Check(message->put_MessageType(mtChat));
  EXPECT_EQ(BuiltXML(message.Get()), R"(<message to="a@b" id="x1" type="chat"><body>hi</body></message>)");
}

// One message-building case: the name labels the test, setup sets properties on a fresh message,
// and xml is the exact expected serialization.
struct MessageBuildCase {
  const char* name;
  void (*setup)(IJabberMessage*);
  const char* xml;
};

// Makes gtest print a case by its name rather than as raw bytes.
void PrintTo(const MessageBuildCase& c, std::ostream* os) { *os << c.name; }

class MessageParts : public ::testing::TestWithParam<MessageBuildCase> {};

TEST_P(MessageParts, BuildsTheExpectedChildren) {
  auto message = Create<IJabberMessage>(u"Kestrum.Jabber.Message");
  GetParam().setup(message.Get());
  EXPECT_EQ(BuiltXML(message.Get()), GetParam().xml);
}

// The name generator turns each case's name into its test name, so names must be unique and valid
// as identifiers. With nothing else set, every case expects type="normal".
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageParts,
    ::testing::Values(
        MessageBuildCase{"ComposingOnly", [](IJabberMessage* m) { kapi::Check(m->put_Events(jmeComposing)); },
                         R"(<message type="normal"><x xmlns="jabber:x:event"><composing/></x></message>)"},
        MessageBuildCase{"AllEventsWithID",
                         [](IJabberMessage* m) {
                           // 15 yields all four event children. They follow the id in the fixed
                           // order offline, delivered, displayed, composing.
                           kapi::Check(m->put_Events(15));
                           kapi::WriteUtf8(m, &IJabberMessage::put_EventsID, "m7");
                         },
                         R"(<message type="normal"><x xmlns="jabber:x:event"><id>m7</id><offline/><delivered/>)"
                         R"(<displayed/><composing/></x></message>)"},
        MessageBuildCase{"UrlWithoutDescription",
                         [](IJabberMessage* m) { kapi::WriteUtf8(m, &IJabberMessage::put_URL, "http://h/f"); },
                         R"(<message type="normal"><x xmlns="jabber:x:oob"><url>http://h/f</url>)"
                         R"(<description/></x></message>)"},
        MessageBuildCase{
            "XhtmlVerbatimAndEscapedBody",
            [](IJabberMessage* m) {
              // In the plain body, < and & become entities while ü passes through as is. The XHTML
              // is stored as given, and the build adds the XHTML namespace to its body.
              kapi::WriteUtf8(m, &IJabberMessage::put_Body, "a<b & ü");
              kapi::WriteUtf8(m, &IJabberMessage::put_XHTML, "<body><b>x</b></body>");
              kapi::Check(m->put_MessageType(mtHeadline));
            },
            R"(<message type="headline"><body>a&lt;b &amp; ü</body>)"
            R"(<html xmlns="http://jabber.org/protocol/xhtml-im"><body xmlns="http://www.w3.org/1999/xhtml"><b>x</b>)"
            R"(</body></html></message>)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The formatted part on the wire: what the XHTML property puts in the html element, and what
// a received html element gives back as XHTML.
struct XhtmlWireCase {
  // Labels the case in test names and printed output.
  const char* name;
  const char* xhtml;     // set before building
  const char* wire;      // the html element as built; nullptr: none
  const char* received;  // XHTML read back from wire
};

void PrintTo(const XhtmlWireCase& c, std::ostream* os) { *os << c.name; }

class XhtmlOnTheWire : public ::testing::TestWithParam<XhtmlWireCase> {};

// Opening tag the test wraps around each case's wire text to form the expected html element.
constexpr char kHtmlOpen[] = R"(<html xmlns="http://jabber.org/protocol/xhtml-im">)";

// Round trip: builds a message with a plain body plus the case's XHTML and compares the whole
// stanza. It then reads the built text back into a new message and checks that the XHTML becomes
// the received form while the plain body is unchanged.
TEST_P(XhtmlOnTheWire, BuildsTheStandardFormAndReadsItBack) {
  const auto& c = GetParam();
  auto message = Create<IJabberMessage>(u"Kestrum.Jabber.Message");
  kapi::WriteUtf8(message.Get(), &IJabberMessage::put_Body, "plain");
  kapi::WriteUtf8(message.Get(), &IJabberMessage::put_XHTML, c.xhtml);
  const std::string built = BuiltXML(message.Get());
  // With wire null, no html element is expected at all. For example, the NoXhtmlNoHtml case
  // expects <message type="normal"><body>plain</body></message>.
  const std::string expected = std::string(R"(<message type="normal"><body>plain</body>)") +
                               (c.wire ? std::string(kHtmlOpen) + c.wire + "</html>" : "") + "</message>";
  EXPECT_EQ(built, expected);

  auto received = Interpreted<IJabberMessage>(u"Kestrum.Jabber.Message", built);
  EXPECT_EQ(kapi::ReadUtf8(received.Get(), &IJabberMessage::get_XHTML), c.received);
  EXPECT_EQ(kapi::ReadUtf8(received.Get(), &IJabberMessage::get_Body), "plain");
}

// Some cases differ between what is sent and what is read back. A body carrying its own namespace
// goes out verbatim, with single quotes, but reads back with double quotes. Entity-escaped quotes
// and apostrophes read back as plain characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, XhtmlOnTheWire,
    ::testing::Values(
        XhtmlWireCase{"PlainBodyGetsTheXhtmlNamespace", "<body>hi</body>",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml">hi</body>)",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml">hi</body>)"},
        XhtmlWireCase{
            "EscapedCharacters", "<body>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; ü</body>",
            R"(<body xmlns="http://www.w3.org/1999/xhtml">a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; ü</body>)",
            R"(<body xmlns="http://www.w3.org/1999/xhtml">a &amp; b &lt;c&gt; "d" 'e' ü</body>)"},
        XhtmlWireCase{"NestedMarkup",
                      R"(<body><span style="color: #ff0000"><strong>x<em>y</em></strong></span><br/>z</body>)",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml"><span style="color: #ff0000"><strong>x<em>y</em>)"
                      R"(</strong></span><br/>z</body>)",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml"><span style="color: #ff0000"><strong>x<em>y</em>)"
                      R"(</strong></span><br/>z</body>)"},
        XhtmlWireCase{"OwnNamespaceKept", "<body xmlns='http://www.w3.org/1999/xhtml'>k</body>",
                      "<body xmlns='http://www.w3.org/1999/xhtml'>k</body>",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml">k</body>)"},
        // Read back, the attributes come in name order.
        XhtmlWireCase{"OtherAttributesKept", R"(<body xml:lang="en" title="xmlns=x">l</body>)",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml" xml:lang="en" title="xmlns=x">l</body>)",
                      R"(<body title="xmlns=x" xml:lang="en" xmlns="http://www.w3.org/1999/xhtml">l</body>)"},
        XhtmlWireCase{"PrefixedNamespaceIsNotTheDefault", R"(<body xmlns:x="urn:x">m</body>)",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml" xmlns:x="urn:x">m</body>)",
                      R"(<body xmlns="http://www.w3.org/1999/xhtml" xmlns:x="urn:x">m</body>)"},
        // Nothing to show: an empty body reads as no formatted part.
        XhtmlWireCase{"EmptyBody", "<body/>", R"(<body xmlns="http://www.w3.org/1999/xhtml"/>)", ""},
        XhtmlWireCase{"NoXhtmlNoHtml", "", nullptr, ""},
        // Markup that is not a body goes as it was given; a reader finds no body in it.
        XhtmlWireCase{"NotABodyVerbatim", "<p>q</p>", "<p>q</p>", ""},
        XhtmlWireCase{"LongerNameIsNotABody", "<bodyx>r</bodyx>", "<bodyx>r</bodyx>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Received html parts as other clients write them.
TEST(MessageInterpret, XhtmlFromOtherClients) {
  // html is the element as another client writes it; xhtml is what the XHTML property should then
  // read.
  struct Case {
    const char* html;
    const char* xhtml;
  };
  // The empty html element, in both its self-closed and open/close forms, reads as no formatted
  // part.
  const std::vector<Case> cases{
      // The standard form, pretty-printed.
      {"<html xmlns='http://jabber.org/protocol/xhtml-im'>\n  <body xmlns='http://www.w3.org/1999/xhtml'>"
       "<p>one</p>\n</body>\n</html>",
       "<body xmlns=\"http://www.w3.org/1999/xhtml\"><p>one</p>\n</body>"},
      // The older form: the body takes the html element's namespace.
      {"<html xmlns='http://jabber.org/protocol/xhtml-im'><body>two</body></html>", "<body>two</body>"},
      // Character references come back in the escaped form that a reader decodes.
      {"<html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>"
       "&#60;&#x26;&#62; \"q\" 'a'</body></html>",
       "<body xmlns=\"http://www.w3.org/1999/xhtml\">&lt;&amp;&gt; \"q\" 'a'</body>"},
      {"<html xmlns='http://jabber.org/protocol/xhtml-im'/>", ""},
      {"<html xmlns='http://jabber.org/protocol/xhtml-im'></html>", ""},
      // Only the first of several bodies (one per language) is read.
      {"<html xmlns='http://jabber.org/protocol/xhtml-im'><body xml:lang='en'>en</body><body xml:lang='de'>de</body>"
       "</html>",
       "<body xml:lang=\"en\">en</body>"},
  };
  // Each html element is placed after a plain body in a chat message, and the html text is printed
  // with any failure to identify the case.
  for (const Case& c : cases) {
    auto message = Interpreted<IJabberMessage>(
        u"Kestrum.Jabber.Message", std::string("<message type='chat'><body>b</body>") + c.html + "</message>");
    EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_XHTML), c.xhtml) << c.html;
  }
}

// One stanza carrying every part: non-ASCII text including an emoji outside the 16-bit range, a
// subject, XHTML, an event x and an oob x.
TEST(MessageInterpret, ReadsPartsXhtmlAndExtensions) {
  auto message = Interpreted<IJabberMessage>(
      u"Kestrum.Jabber.Message",
      "<message from='a@b/r' id='7' type='chat'><body>Grüße 😀</body><subject>s</subject>"
      "<html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>"
      "<p>x</p></body></html>"
      "<x xmlns='jabber:x:event'><id>7</id><composing/><offline/></x>"
      "<x xmlns='jabber:x:oob'><url>http://u</url><description>d</description></x></message>");
  EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_Body), "Grüße 😀");
  EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_Subject), "s");
  EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_XHTML),
            R"(<body xmlns="http://www.w3.org/1999/xhtml"><p>x</p></body>)");
  std::int32_t events = 0;
  kapi::Check(message->get_Events(&events));
  // The received composing and offline children map to their two flags, combined with OR.
  EXPECT_EQ(events, jmeComposing | jmeOffline);
  EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_EventsID), "7");
  EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_URL), "http://u");
  EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_Description), "d");
  // The stanza has two x elements and one html element, and the extensions list is expected to
  // count 2.
  ComPtr<IXMLElementList> extensions;
  kapi::Check(message->get_Extensions(extensions.Out()));
  std::int32_t count = 0;
  kapi::Check(extensions->get_Count(&count));
  EXPECT_EQ(count, 2);
  JabberMessageType type = mtNormal;
  kapi::Check(message->get_MessageType(&type));
  EXPECT_EQ(type, mtChat);
}

// An error-type message with an html body that has no namespace of its own.
TEST(MessageInterpret, PlainBodyXhtmlAndErrorType) {
  auto message = Interpreted<IJabberMessage>(
      u"Kestrum.Jabber.Message",
      "<message type='error' id='1'><html xmlns='http://jabber.org/protocol/xhtml-im'><body>x</body></html></message>");
  EXPECT_EQ(kapi::ReadUtf8(message.Get(), &IJabberMessage::get_XHTML), "<body>x</body>");
  // The starting values differ from the expected ones, so a getter that wrote nothing would fail
  // the check.
  JabberPacketType packetType = pktGet;
  kapi::Check(message->get_PacketType(&packetType));
  EXPECT_EQ(packetType, pktError);
  // The type attribute error shows up as the packet type, while the message type reads as
  // mtNormal.
  JabberMessageType type = mtChat;
  kapi::Check(message->get_MessageType(&type));
  EXPECT_EQ(type, mtNormal);
}

// An element's names and attributes, children in brackets: name{attribute=value ...}[children].
std::string Outline(IXMLElement* element) {
  std::string out = kapi::ReadUtf8(element, &IXMLElement::get_Name) + "{";
  auto attributes = kapi::ReadRef(element, &IXMLElement::get_Attributes);
  for (std::int32_t i = 0, n = kapi::ReadValue(attributes.Get(), &IXMLAttributeList::get_Count); i < n; ++i) {
    ComPtr<IXMLAttribute> attribute;
    kapi::Check(attributes->get_Items(i, attribute.Out()));
    // No separator before the first attribute, and a single space before each later one.
    out += (i ? " " : "") + kapi::ReadUtf8(attribute.Get(), &IXMLAttribute::get_Name) + "=" +
           kapi::ReadUtf8(attribute.Get(), &IXMLAttribute::get_Value);
  }
  out += "}[";
  auto children = kapi::ReadRef(element, &IXMLElement::get_Children);
  for (std::int32_t i = 0, n = kapi::ReadValue(children.Get(), &IXMLElementList::get_Count); i < n; ++i) {
    ComPtr<IXMLElement> child;
    kapi::Check(children->get_Items(i, child.Out()));
    out += Outline(child.Get());
  }
  return out + "]";
}

// Reading a received element leaves on it what the model's lookups leave: every attribute
// asked for is there (empty when it was absent), and so is the xmlns of every child found by
// name. Handlers and logs see the element so afterwards.
TEST(PacketInterpret, LeavesTheLookupsTracesOnTheElement) {
  // kind names the packet to create, and after is the Outline expected once the stanza has been
  // read.
  struct Case {
    const char16_t* kind;
    const char* stanza;
    const char* after;
  };
  const std::vector<Case> cases{
      {u"Kestrum.Jabber.Message", "<message><body>b</body></message>", "message{to= from= id= type=}[body{xmlns=}[]]"},
      {u"Kestrum.Jabber.Message",
       "<message type='chat' id='m1' from='a@b/r' to='c@d'><subject>s</subject><body>b</body>"
       "<x xmlns='jabber:x:event'><id>m1</id><composing/><offline/></x>"
       "<x xmlns='jabber:x:oob'><url>u</url></x><x><other/></x></message>",
       "message{from=a@b/r id=m1 to=c@d type=chat}[subject{xmlns=}[]body{xmlns=}[]"
       "x{xmlns=jabber:x:event}[id{xmlns=}[]composing{xmlns=}[]offline{xmlns=}[]]x{xmlns=jabber:x:oob}[url{xmlns=}[]]"
       "x{xmlns=}[other{}[]]]"},
      {u"Kestrum.Jabber.Presence", "<presence from='a@b/r'><show>away</show><status>s</status></presence>",
       "presence{from=a@b/r to= id= type=}[show{xmlns=}[]status{xmlns=}[]]"},
      {u"Kestrum.Jabber.InfoQuery", "<iq type='get' id='q'><query xmlns='jabber:iq:version'/></iq>",
       "iq{id=q type=get to= from=}[query{xmlns=jabber:iq:version}[]]"},
  };
  // Each stanza is read by the packet of its kind, and then the element the packet holds is
  // outlined.
  for (const Case& c : cases) {
    auto packet = Interpreted<IJabberPacket>(c.kind, c.stanza);
    EXPECT_EQ(Outline(kapi::ReadRef(packet.Get(), &IJabberPacket::get_XML).Get()), c.after) << c.stanza;
  }
}

// A received message sent on (forwarded, say) takes its extensions along, once each.
TEST(MessageInterpret, ExtensionsGoOutAgainWhenBuilt) {
  // The event x, the urn:other x and the body are all read from this received message before it is
  // built again.
  auto message = Interpreted<IJabberMessage>(u"Kestrum.Jabber.Message",
                                             "<message to='a@b'><x xmlns='jabber:x:event'><composing/></x>"
                                             "<x xmlns='urn:other'><y/></x><body>b</body></message>");
  // The same outline is expected on both rounds, so a second BuildXML does not add the extensions
  // again. The first event x is built from the Events property. The second is the received
  // element, still carrying the xmlns= traces that reading left on its child.
  for (int round = 0; round < 2; ++round) {
    kapi::Check(message->BuildXML());
    EXPECT_EQ(Outline(kapi::ReadRef(message.Get(), &IJabberPacket::get_XML).Get()),
              "message{to=a@b type=normal}[body{}[]x{xmlns=jabber:x:event}[composing{}[]]"
              "x{xmlns=jabber:x:event}[composing{xmlns=}[]]x{xmlns=urn:other}[y{}[]]]")
        << round;
  }
  // After two builds, the two received x elements are still the only extensions.
  ComPtr<IXMLElementList> extensions;
  kapi::Check(message->get_Extensions(extensions.Out()));
  std::int32_t count = 0;
  kapi::Check(extensions->get_Count(&count));
  EXPECT_EQ(count, 2);
}

// A presence with nothing set builds as type unavailable. A full one orders its children as show,
// status, then priority.
TEST(PresenceBuild, DefaultsAndFullPresence) {
  auto bare = Create<IJabberPresence>(u"Kestrum.Jabber.Presence");
  EXPECT_EQ(BuiltXML(bare.Get()), R"(<presence type="unavailable"/>)");
  auto full = Create<IJabberPresence>(u"Kestrum.Jabber.Presence");
  kapi::Check(full->put_PresType(presAvailable));
  kapi::Check(full->put_ShowType(stAway));
  BStr status(u"out");
  kapi::Check(full->put_Status(status.Get()));
  kapi::Check(full->put_Priority(5));
  EXPECT_EQ(BuiltXML(full.Get()),
            R"(<presence type="available"><show>away</show><status>out</status><priority>5</priority></presence>)");
}

// A received stanza and the type, show, error code and error text it should yield. Cases with no
// error expect code 0 and empty text.
struct PresenceCase {
  const char* stanza;
  JabberPresenceType type;
  JabberShowType show;
  std::int32_t errorCode;
  const char* errorMessage;
};

void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.stanza; }

class PresenceInterpret : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(PresenceInterpret, ReadsTypeShowAndError) {
  const auto& c = GetParam();
  auto presence = Interpreted<IJabberPresence>(u"Kestrum.Jabber.Presence", c.stanza);
  JabberPresenceType type{};
  kapi::Check(presence->get_PresType(&type));
  EXPECT_EQ(type, c.type);
  JabberShowType show{};
  kapi::Check(presence->get_ShowType(&show));
  EXPECT_EQ(show, c.show);
  // Starts at -1, so the expected 0 proves that the getter wrote a value.
  std::int32_t code = -1;
  kapi::Check(presence->get_ErrorCode(&code));
  EXPECT_EQ(code, c.errorCode);
  EXPECT_EQ(kapi::ReadUtf8(presence.Get(), &IJabberPresence::get_ErrorMessage), c.errorMessage);
}

// What these cases pin down: a probe reads as unavailable, and an unknown show such as sleeping
// reads as stNone. An error without a numeric code takes one from its condition:
// remote-server-timeout gives 504 and forbidden gives 403. The text element, when present,
// replaces the condition name as the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresenceInterpret,
    ::testing::Values(PresenceCase{"<presence from='a@b'/>", presAvailable, stNone, 0, ""},
                      PresenceCase{"<presence type='probe'/>", presUnavailable, stNone, 0, ""},
                      PresenceCase{"<presence><show>dnd</show></presence>", presAvailable, stDND, 0, ""},
                      PresenceCase{"<presence><show>sleeping</show></presence>", presAvailable, stNone, 0, ""},
                      PresenceCase{"<presence type='error'><error code='404'>Not Found</error></presence>", presError,
                                   stNone, 404, "Not Found"},
                      // Current servers: a condition and no code.
                      PresenceCase{"<presence type='error'><error type='cancel'><remote-server-timeout "
                                   "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>",
                                   presError, stNone, 504, "remote-server-timeout"},
                      PresenceCase{"<presence type='error'><error code='x' type='auth'><forbidden/>"
                                   "<text>Go away</text></error></presence>",
                                   presError, stNone, 403, "Go away"}));

// AssignTo copies the from JID, the status and the id onto a fresh presence. The check below shows
// the copy holds a distinct JID object with the same text.
TEST(PresenceAssign, CopiesFieldsAndMarksPriority) {
  auto source = Interpreted<IJabberPresence>(u"Kestrum.Jabber.Presence",
                                             "<presence from='a@b/r' id='p'><show>xa</show><status>st</status>"
                                             "</presence>");
  auto dest = Create<IJabberPresence>(u"Kestrum.Jabber.Presence");
  kapi::Check(source->AssignTo(dest.Get()));
  ComPtr<IJID> from, sourceFrom;
  kapi::Check(dest->get_FromJID(from.Out()));
  kapi::Check(source->get_FromJID(sourceFrom.Out()));
  EXPECT_EQ(kapi::ReadUtf8(from.Get(), &IJID::ToString), "a@b/r");
  EXPECT_NE(from.Get(), sourceFrom.Get());  // a new JID, not shared
  EXPECT_EQ(kapi::ReadUtf8(dest.Get(), &IJabberPresence::get_Status), "st");
  EXPECT_EQ(kapi::ReadUtf8(dest.Get(), &IJabberPacket::get_PacketID), "p");
  // The priority counts as given on the copy.
  EXPECT_EQ(BuiltXML(dest.Get()), R"(<presence from="a@b/r" id="p" type="available"><show>xa</show>)"
                                  R"(<status>st</status><priority>0</priority></presence>)");
}

// Building puts the namespace on a query child, and with no namespace an empty query is built with
// type get. Reading takes the first child as the query whatever its name, here vCard.
TEST(InfoQuery, BuildsQueryAndReadsFirstChild) {
  auto iq = Create<IJabberInfoQuery>(u"Kestrum.Jabber.InfoQuery");
  BStr ns(u"jabber:iq:version");
  kapi::Check(iq->put_NameSpace(ns.Get()));
  kapi::Check(iq->put_PacketType(pktSet));
  EXPECT_EQ(BuiltXML(iq.Get()), R"(<iq type="set"><query xmlns="jabber:iq:version"/></iq>)");
  auto noNamespace = Create<IJabberInfoQuery>(u"Kestrum.Jabber.InfoQuery");
  EXPECT_EQ(BuiltXML(noNamespace.Get()), R"(<iq type="get"><query/></iq>)");

  auto answer = Interpreted<IJabberInfoQuery>(u"Kestrum.Jabber.InfoQuery",
                                              "<iq type='result' id='3'><vCard xmlns='vcard-temp'/></iq>");
  EXPECT_EQ(kapi::ReadUtf8(answer.Get(), &IJabberInfoQuery::get_QueryTagName), "vCard");
  EXPECT_EQ(kapi::ReadUtf8(answer.Get(), &IJabberInfoQuery::get_NameSpace), "vcard-temp");
  ComPtr<IXMLElement> query;
  kapi::Check(answer->get_QueryTag(query.Out()));
  EXPECT_EQ(kapi::ReadUtf8(query.Get(), &IXMLElement::get_Name), "vCard");
}

}  // namespace
}  // namespace enginetest
