/*
 * Tests the JID object made through the host registry. It covers parsing into username, server and
 * resource, parsing again in place, Compare with and without the resource, copying with AssignTo,
 * the deferred parse of a received stanza's from address, and what Validate accepts. Most groups
 * are value-parameterised suites, with PrintTo overloads that keep case names readable. Parts come
 * out XML-escaped while ToString gives the plain text. Invalid text keeps every part empty and
 * shows unchanged.
 */
#include "EngineEnvironment.h"

#include <functional>

#include "kapi/Utf.h"

namespace enginetest {
namespace {

// One parse case: the input and the five readings expected from it, where an empty string stands
// for a part the address lacks.
struct ParseCase {
  const char* text;
  const char* username;
  const char* server;
  const char* resource;
  const char* base;
  const char* plain;
};

// Control bytes print as \x followed by their decimal value, so "\t\x01user" shows as \x9\x1user
// instead of invisible characters.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << '"';
  for (const char* p = c.text; *p; ++p) {
    if (static_cast<unsigned char>(*p) < 0x20)
      *os << "\\x" << static_cast<int>(*p);
    else
      *os << *p;
  }
  *os << '"';
}

class JIDParse : public ::testing::TestWithParam<ParseCase> {};

// Every reading goes through ReadUtf8, so the expectations are plain UTF-8 literals.
TEST_P(JIDParse, SplitsIntoEscapedPartsAndGivesThePlainAddress) {
  const auto& c = GetParam();
  auto jid = MakeJID(c.text);
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Username), c.username);
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Server), c.server);
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Resource), c.resource);
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Base), c.base);
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::ToString), c.plain);
}

// A JID parsed again in place keeps nothing of the address it held before, whether that was
// longer, had other parts, or was no address at all.
TEST_P(JIDParse, ParsingAgainInPlaceGivesOnlyTheNewParts) {
  const auto& c = GetParam();
  for (const char* before : {"someone.else@a.much.longer.server.example/with a resource", "a@b@c"}) {
    auto jid = MakeJID(before);
    kapi::BStr text(kapi::Utf8ToUtf16(c.text));
    // Parse runs on the object that already holds the earlier address, not on a new one.
    kapi::Check(jid->Parse(text.Get()));
    EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Username), c.username) << before;
    EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Server), c.server) << before;
    EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Resource), c.resource) << before;
    EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::get_Base), c.base) << before;
    EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::ToString), c.plain) << before;
  }
}

// Leading and trailing spaces and control bytes are stripped: "\t\x01user@server\r\n" gives user,
// server and no resource. Later slashes stay in the resource ("a/b"). Escaping applies to the
// parts only: "a&b@server" reads username "a&amp;b", but ToString gives "a&b@server".
INSTANTIATE_TEST_SUITE_P(
    Cases, JIDParse,
    ::testing::Values(ParseCase{"user@server/res", "user", "server", "res", "user@server", "user@server/res"},
                      ParseCase{"  server  ", "", "server", "", "server", "server"},
                      ParseCase{"\t\x01user@server\r\n", "user", "server", "", "user@server", "user@server"},
                      ParseCase{"user@server/a/b", "user", "server", "a/b", "user@server", "user@server/a/b"},
                      // The first "/" ends the domain; an "@" after it belongs to the resource.
                      ParseCase{"a/b@c", "", "a", "b@c", "a", "a/b@c"},
                      ParseCase{"room@conf/nick@home", "room", "conf", "nick@home", "room@conf", "room@conf/nick@home"},
                      ParseCase{"a&b@server", "a&amp;b", "server", "", "a&amp;b@server", "a&b@server"},
                      ParseCase{"o'neil@server/\"x\"", "o&apos;neil", "server", "&quot;x&quot;", "o&apos;neil@server",
                                "o'neil@server/\"x\""},
                      // No code page in between: every character survives.
                      ParseCase{"jürgen@exämple.org/Büro ☕", "jürgen", "exämple.org", "Büro ☕", "jürgen@exämple.org",
                                "jürgen@exämple.org/Büro ☕"}));

// exact and noResource are the expected Compare results under cmExact and cmNoResource.
struct CompareCase {
  const char* a;
  const char* b;
  bool exact;
  bool noResource;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

class JIDCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(JIDCompare, FoldsOnlyAsciiLetters) {
  const auto& c = GetParam();
  auto a = MakeJID(c.a);
  auto b = MakeJID(c.b);
  VARIANT_BOOL result = VARIANT_FALSE;
  kapi::Check(a->Compare(b.Get(), cmExact, &result));
  EXPECT_EQ(FromVariantBool(result), c.exact);
  kapi::Check(a->Compare(b.Get(), cmNoResource, &result));
  EXPECT_EQ(FromVariantBool(result), c.noResource);
  kapi::Check(a->Compare(b.Get(), static_cast<KAPIJIDCompareMode>(7), &result));
  EXPECT_FALSE(FromVariantBool(result));
}

// For invalid text both modes compare the whole text with ASCII folding. "a@b@c" matches "A@B@C"
// but not "a@b", and it matches nothing under a bare form.
INSTANTIATE_TEST_SUITE_P(Cases, JIDCompare,
                         ::testing::Values(CompareCase{"User@Server/Res", "user@server/res", true, true},
                                           CompareCase{"user@server/a", "user@server/b", false, true},
                                           CompareCase{"user@server", "other@server", false, false},
                                           CompareCase{"USER@exämple.org", "user@exämple.org", true, true},
                                           CompareCase{"JÜRGEN@server", "jürgen@server", false, false},
                                           // Text that is no address has no bare form to match.
                                           CompareCase{"a@b@c", "x@@y", false, false},
                                           CompareCase{"a@b@c", "", false, false},
                                           CompareCase{"a@b@c", "A@B@C", true, true},
                                           CompareCase{"a@b@c", "a@b", false, false}));

TEST(JID, CompareWithoutOtherFails) {
  auto empty = Create<IJID>(u"Kestrum.Jabber.JID");
  VARIANT_BOOL result = VARIANT_FALSE;
  // A JID with no text still has to reject a null other with a failing HRESULT.
  EXPECT_TRUE(FAILED(empty->Compare(nullptr, cmExact, &result)));
}

TEST(JID, AssignToReparsesThePlainText) {
  // The source username is stored escaped, yet dest reads "a&amp;b", not escaped twice, because
  // AssignTo hands over the plain text.
  auto source = MakeJID("a&b@server/r");
  auto dest = MakeJID("x@y");
  kapi::Check(source->AssignTo(dest.Get()));
  EXPECT_EQ(kapi::ReadUtf8(dest.Get(), &IJID::get_Username), "a&amp;b");
  EXPECT_EQ(kapi::ReadUtf8(dest.Get(), &IJID::ToString), "a&b@server/r");
}

// The addresses of a received stanza are parsed when first read. Whichever reading comes
// first, every reading gives what it gives on the same text parsed at once.
TEST(JID, AReceivedAddressReadsAsOneParsedAtOnce) {
  // A named way to read a JID. same is a JID parsed at once from the same text, and it serves as
  // the other operand for Compare.
  struct Reading {
    const char* name;
    std::function<std::string(IJID* jid, IJID* same)> read;
  };
  // The Compare result is turned into text, so every reading returns the same type.
  const auto compare = [](IJID* jid, IJID* same, KAPIJIDCompareMode mode) {
    VARIANT_BOOL result = VARIANT_FALSE;
    kapi::Check(jid->Compare(same, mode, &result));
    return std::string(FromVariantBool(result) ? "equal" : "differs");
  };
  const std::vector<Reading> readings{
      {"Username", [](IJID* jid, IJID*) { return kapi::ReadUtf8(jid, &IJID::get_Username); }},
      {"Server", [](IJID* jid, IJID*) { return kapi::ReadUtf8(jid, &IJID::get_Server); }},
      {"Resource", [](IJID* jid, IJID*) { return kapi::ReadUtf8(jid, &IJID::get_Resource); }},
      {"Base", [](IJID* jid, IJID*) { return kapi::ReadUtf8(jid, &IJID::get_Base); }},
      {"ToString", [](IJID* jid, IJID*) { return kapi::ReadUtf8(jid, &IJID::ToString); }},
      {"Validate", [](IJID* jid, IJID*) { return std::to_string(kapi::ReadValue(jid, &IJID::Validate)); }},
      {"Compare exact", [&](IJID* jid, IJID* same) { return compare(jid, same, cmExact); }},
      {"Compare bare", [&](IJID* jid, IJID* same) { return compare(jid, same, cmNoResource); }},
      {"AssignTo",
       [](IJID* jid, IJID*) {
         // The copy starts with all three parts set, so anything AssignTo failed to replace would
         // show.
         auto copy = MakeJID("x@y/z");
         kapi::Check(jid->AssignTo(copy.Get()));
         return kapi::ReadUtf8(copy.Get(), &IJID::ToString) + " " + kapi::ReadUtf8(copy.Get(), &IJID::get_Base);
       }},
  };
  // The texts are a full address, text that is padded and needs escaping, invalid text, empty text
  // and non-ASCII text.
  for (const std::string text : {"user@server/res", " \tA&B@Server/\"x\" 'y' ", "a@b@c", "", "jürgen@exämple.org/☕"}) {
    const auto same = MakeJID(text);
    // Each first reading gets a freshly built message, so it is the first thing to touch that
    // stanza's address. Every reading, the first one included, is then checked after it.
    for (const auto& first : readings) {
      // Set through the attribute list, so the text arrives exactly as written here.
      auto element = Create<IXMLElement>(u"Kestrum.XML.XMLElement");
      kapi::Write(element.Get(), &IXMLElement::put_Name, u"message");
      auto attributes = kapi::ReadRef(element.Get(), &IXMLElement::get_Attributes);
      const BStr from(u"from"), value(kapi::Utf8ToUtf16(text));
      kapi::Check(attributes->put_ValuesByName(from.Get(), value.Get()));
      auto message = Create<IJabberMessage>(u"Kestrum.Jabber.Message");
      kapi::Check(message->put_XML(element.Get()));
      kapi::Check(message->InterpretXML());
      // The address from the stanza is compared reading by reading with same, read the same way.
      auto jid = kapi::ReadRef(message.Get(), &IJabberPacket::get_FromJID);
      // For same itself, the Compare readings always give "equal", so the stanza's JID must match
      // its own text.
      EXPECT_EQ(first.read(jid.Get(), same.Get()), first.read(same.Get(), same.Get())) << text << ": " << first.name;
      for (const auto& then : readings)
        EXPECT_EQ(then.read(jid.Get(), same.Get()), then.read(same.Get(), same.Get()))
            << text << ": " << first.name << ", then " << then.name;
    }
  }
}

// valid is the expected Validate result. text is a std::string so that the long generated inputs
// fit.
struct ValidityCase {
  std::string text;
  bool valid;
};

void PrintTo(const ValidityCase& c, std::ostream* os) {
  *os << '"';
  // Long inputs are cut to 40 bytes plus "...", and the full byte count is always printed, so the
  // 1023 and 1024 cases can be told apart.
  for (unsigned char ch : c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text) {
    if (ch < 0x20)
      *os << "\\x" << static_cast<int>(ch);
    else
      *os << ch;
  }
  *os << "\" (" << c.text.size() << " bytes)";
}

class JIDValidity : public ::testing::TestWithParam<ValidityCase> {};

// Text that is no address says so, and is shown as it came, never as some other address.
TEST_P(JIDValidity, InvalidTextHasNoPartsAndShowsAsItCame) {
  const auto& c = GetParam();
  auto jid = MakeJID(c.text);
  // valid starts true, so a Validate that wrote nothing would fail the invalid cases.
  VARIANT_BOOL valid = VARIANT_TRUE;
  kapi::Check(jid->Validate(&valid));
  EXPECT_EQ(FromVariantBool(valid), c.valid);
  if (c.valid) {
    // For valid text only a non-empty server is checked; JIDParse covers the parts themselves.
    EXPECT_FALSE(kapi::ReadUtf8(jid.Get(), &IJID::get_Server).empty());
    return;
  }
  // Invalid text comes back byte for byte from ToString, with every part empty.
  EXPECT_EQ(kapi::ReadUtf8(jid.Get(), &IJID::ToString), c.text);
  for (auto getter : {&IJID::get_Username, &IJID::get_Server, &IJID::get_Resource, &IJID::get_Base})
    EXPECT_EQ(kapi::ReadUtf8(jid.Get(), getter), "");
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  // Builds inputs at the byte limits.
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Limits are in UTF-8 bytes per part. "ä" has 2 bytes, so 511 of them plus "a" make 1023 and pass,
// while 512 make 1024 and fail. "€" has 3 bytes: 341 make 1023, 342 make 1026. "😀" has 4: 255 make
// 1020, 256 make 1024. Control bytes (0x01, 0x7f, ESC, U+0085) and spaces in the username or
// server make text invalid, while a space in the resource is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, JIDValidity,
    ::testing::Values(
        ValidityCase{"user@server/res", true}, ValidityCase{"server", true}, ValidityCase{"a/b@c", true},
        ValidityCase{"user@server/a b/c@d", true}, ValidityCase{"", false}, ValidityCase{"a@b@c", false},
        ValidityCase{"a@b@c/r", false}, ValidityCase{"@server", false}, ValidityCase{"user@", false},
        ValidityCase{"user@/res", false}, ValidityCase{"/res", false}, ValidityCase{"user@server/", false},
        ValidityCase{"us\x01"
                     "er@server",
                     false},
        ValidityCase{"user@ser\x7fver", false}, ValidityCase{"user@server/re\x1b[2Js", false},
        ValidityCase{"user@server/re\u0085s", false}, ValidityCase{"us er@server", false},
        ValidityCase{"user@ser ver", false},
        // Each part may have 1023 bytes of UTF-8, no more.
        ValidityCase{Repeat("a", 1023) + "@server", true}, ValidityCase{Repeat("a", 1024) + "@server", false},
        ValidityCase{"user@" + Repeat("d", 1024), false}, ValidityCase{"user@server/" + Repeat("ä", 511) + "a", true},
        ValidityCase{"user@server/" + Repeat("ä", 512), false}, ValidityCase{"user@server/" + Repeat("€", 341), true},
        ValidityCase{"user@server/" + Repeat("€", 342), false}, ValidityCase{Repeat("😀", 255) + "@server", true},
        ValidityCase{Repeat("😀", 256) + "@server", false}));

}  // namespace
}  // namespace enginetest
