#include "EngineEnvironment.h"

namespace enginetest {
namespace {

struct ParseCase {
  const char* text;
  const char* username;
  const char* server;
  const char* resource;
  const char* base;
  const char* plain;
};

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

TEST_P(JIDParse, SplitsIntoEscapedPartsAndGivesThePlainAddress) {
  const auto& c = GetParam();
  auto jid = MakeJID(c.text);
  EXPECT_EQ(Str(jid.Get(), &IJID::get_Username), c.username);
  EXPECT_EQ(Str(jid.Get(), &IJID::get_Server), c.server);
  EXPECT_EQ(Str(jid.Get(), &IJID::get_Resource), c.resource);
  EXPECT_EQ(Str(jid.Get(), &IJID::get_Base), c.base);
  EXPECT_EQ(Str(jid.Get(), &IJID::ToString), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JIDParse,
    ::testing::Values(ParseCase{"user@server/res", "user", "server", "res", "user@server", "user@server/res"},
                      ParseCase{"  server  ", "", "server", "", "server", "server"},
                      ParseCase{"\t\x01user@server\r\n", "user", "server", "", "user@server", "user@server"},
                      ParseCase{"user@server/", "user", "server", "", "user@server", "user@server"},
                      ParseCase{"@server", "", "server", "", "server", "server"},
                      ParseCase{"user@server/a/b", "user", "server", "a/b", "user@server", "user@server/a/b"},
                      ParseCase{"a@b@server/r", "a@b", "server", "r", "a@b@server", "a@b@server/r"},
                      ParseCase{"a&b@server", "a&amp;b", "server", "", "a&amp;b@server", "a&b@server"},
                      ParseCase{"o'neil@server/\"x\"", "o&apos;neil", "server", "&quot;x&quot;", "o&apos;neil@server",
                                "o'neil@server/\"x\""},
                      // No code page in between: every character survives.
                      ParseCase{"jürgen@exämple.org/Büro ☕", "jürgen", "exämple.org", "Büro ☕", "jürgen@exämple.org",
                                "jürgen@exämple.org/Büro ☕"},
                      ParseCase{"", "", "", "", "", ""}));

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

INSTANTIATE_TEST_SUITE_P(Cases, JIDCompare,
                         ::testing::Values(CompareCase{"User@Server/Res", "user@server/res", true, true},
                                           CompareCase{"user@server/a", "user@server/b", false, true},
                                           CompareCase{"user@server", "other@server", false, false},
                                           CompareCase{"USER@exämple.org", "user@exämple.org", true, true},
                                           CompareCase{"JÜRGEN@server", "jürgen@server", false, false}));

TEST(JID, ValidateIsTrueAndCompareWithoutOtherFails) {
  auto empty = Create<IJID>(u"Kestrum.Jabber.JID");
  VARIANT_BOOL valid = VARIANT_FALSE;
  kapi::Check(empty->Validate(&valid));
  EXPECT_TRUE(FromVariantBool(valid));
  VARIANT_BOOL result = VARIANT_FALSE;
  EXPECT_TRUE(FAILED(empty->Compare(nullptr, cmExact, &result)));
}

TEST(JID, AssignToReparsesThePlainText) {
  auto source = MakeJID("a&b@server/r");
  auto dest = MakeJID("x@y");
  kapi::Check(source->AssignTo(dest.Get()));
  EXPECT_EQ(Str(dest.Get(), &IJID::get_Username), "a&amp;b");
  EXPECT_EQ(Str(dest.Get(), &IJID::ToString), "a&b@server/r");
}

}  // namespace
}  // namespace enginetest
