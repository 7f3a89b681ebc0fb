/*
 * Checks TJIDPattern: compiling a pattern string, matching it against a JID, reporting validity,
 * and building a pattern from a JID with ForJID. Matching looks for the pattern anywhere in the
 * bare JID and ignores case; the resource after "/" is never searched. Table-driven suites list
 * the cases, each with its expected outcome.
 */
#include <gtest/gtest.h>

#include "looks/IconSetPattern.h"

using namespace kestrum;

namespace {

struct PatternCase {
  const char* pattern;
  const char* jid;
  bool matches;
};

class JIDPatternMatch : public testing::TestWithParam<PatternCase> {};

// Each case compiles the pattern and matches a single JID; a failure prints both.
TEST_P(JIDPatternMatch, SearchesTheBareJid) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(TJIDPattern(QString::fromUtf8(c.pattern)).Matches(QString::fromUtf8(c.jid)), c.matches)
      << c.pattern << " in " << c.jid;
}

// The remaining cases show "?" as exactly one character, "*" as any run, "[a-c]" as a range,
// backslash and double quotes escaping, "(|)" alternation, and counted repeats: "u%d{3}" needs
// three digits, so "u12@x" fails.
INSTANTIATE_TEST_SUITE_P(
    Patterns, JIDPatternMatch,
    testing::Values(
        // The forms the program writes: literal text, "[@]", "[%]", a leading "*".
        PatternCase{"bob[@]jabber.org", "bob@jabber.org", true},
        PatternCase{"bob[@]jabber.org", "xbob@jabber.orgx", true},  // found anywhere
        PatternCase{"bob[@]jabber.org", "bob@jabber.com", false},
        PatternCase{"BOB[@]Jabber.ORG", "bob@jabber.org/Home", true},  // case ignored, resource cut
        PatternCase{"home", "bob@jabber.org/home", false},             // the resource is not searched
        PatternCase{"*icq.jabber.org", "12345@icq.jabber.org", true}, PatternCase{"a[%]b[@]gw", "a%b@gw", true},
        // A bare "@" introduces another construct, so the hand-written JID matches nothing.
        PatternCase{"bob@jabber.org", "bob@jabber.org", false}, PatternCase{"?ob[@]", "bob@x", true},
        PatternCase{"??bob[@]", "bob@x", false}, PatternCase{"b*[@]x", "bzzz@x", true},
        PatternCase{"[a-c]x", "bx", true}, PatternCase{"[a-c]x", "dx", false}, PatternCase{"a\\*b", "a*b", true},
        PatternCase{"a\\*b", "axb", false}, PatternCase{"\"a*b\"", "a*b", true}, PatternCase{"\"a*b\"", "aab", false},
        PatternCase{"(icq|aim)[.]", "aim.example", true}, PatternCase{"(icq|aim)[.]", "msn.example", false},
        PatternCase{"u%d{3}", "u123@x", true}, PatternCase{"u%d{3}", "u12@x", false},
        PatternCase{"x{2,3}", "axxb", true},
        // Syntax errors and unsupported constructs match nothing, not everything.
        PatternCase{"[abc", "[abc", false}, PatternCase{"(a", "(a", false}, PatternCase{"a)", "a)", false},
        PatternCase{"\"ab", "\"ab", false}, PatternCase{"ab\\", "ab\\", false}, PatternCase{"{2}", "{2}", false},
        PatternCase{"a{x}", "a{x}", false}, PatternCase{"[z-a]", "m", false}, PatternCase{"[]", "x", false},
        PatternCase{"a&b", "a&b", false}, PatternCase{"a!b", "a!b", false}, PatternCase{"%q", "%q", false}));

// Validity follows the same syntax as matching: a bare "@" and an unclosed bracket both make a
// pattern invalid.
TEST(JIDPattern, ValidityFollowsSyntax) {
  EXPECT_TRUE(TJIDPattern("*[@]x").IsValid());
  EXPECT_FALSE(TJIDPattern("a@x").IsValid());
  EXPECT_FALSE(TJIDPattern("[ab").IsValid());
}

struct ForJIDCase {
  const char* jid;
  const char* pattern;
  const char* alsoMatches;  // a JID the pattern must also cover
  const char* neverMatches;
};

class PatternForJID : public testing::TestWithParam<ForJIDCase> {};

// ForJID's text must be exact. The compiled pattern must match the source JID and alsoMatches, but
// not neverMatches.
TEST_P(PatternForJID, MatchesItsOwnJid) {
  const ForJIDCase& c = GetParam();
  const QString pattern = TJIDPattern::ForJID(QString::fromUtf8(c.jid));
  EXPECT_EQ(pattern, QString::fromUtf8(c.pattern));
  const TJIDPattern compiled(pattern);
  EXPECT_TRUE(compiled.Matches(QString::fromUtf8(c.jid)));
  EXPECT_TRUE(compiled.Matches(QString::fromUtf8(c.alsoMatches)));
  EXPECT_FALSE(compiled.Matches(QString::fromUtf8(c.neverMatches)));
}

// A JID without "@", such as a service, gets a leading "*". "@" and "%" are bracketed; "(", ")",
// "*" and "!" are bracketed too, while "[", "]" and "\\" are escaped with a backslash.
INSTANTIATE_TEST_SUITE_P(
    Jids, PatternForJID,
    testing::Values(ForJIDCase{"bob@jabber.org", "bob[@]jabber.org", "bob@jabber.org/Work", "bob@jabber.net"},
                    // A service's pattern covers every JID that contains the service's name.
                    ForJIDCase{"icq.jabber.org", "*icq.jabber.org", "1234@icq.jabber.org", "1234@aim.jabber.org"},
                    ForJIDCase{"a%b@gw.org", "a[%]b[@]gw.org", "a%b@gw.org", "axb@gw.org"},
                    // Characters the pattern language reserves are written literally.
                    ForJIDCase{"we(ird)*!@x.org", "we[(]ird[)][*][!][@]x.org", "we(ird)*!@x.org", "weird@x.org"},
                    ForJIDCase{"a[1]\\b@x", "a\\[1\\]\\\\b[@]x", "a[1]\\b@x", "a1b@x"}));

}  // namespace
