#include "TraceMask.h"

#include <array>

#include "kapi/FindUnit.h"

namespace stanzer {

namespace {

constexpr std::u16string_view kMask = u"********";

// SASL exchanges carry the password (PLAIN) or what an attacker could test guesses against.
struct Secret {
  std::u16string_view open, close;
};
constexpr std::array<Secret, 6> kSecrets = {{{u"<password", u"</password>"},
                                             {u"<digest", u"</digest>"},
                                             {u"<auth", u"</auth>"},
                                             {u"<response", u"</response>"},
                                             {u"<challenge", u"</challenge>"},
                                             {u"<success", u"</success>"}}};
// The first letters of their names: most tags are passed over by this alone.
bool IsSecretInitial(char16_t c) { return c == u'p' || c == u'd' || c == u'a' || c == u'r' || c == u'c' || c == u's'; }

// The position just after the start tag <name ...> beginning at from, or npos when the tag
// there is another one, is empty (<name/>) or is not complete.
std::size_t AfterStartTag(std::u16string_view text, std::size_t from, std::u16string_view name) {
  std::size_t at = from + 1 + name.size();
  if (at >= text.size()) return std::u16string_view::npos;
  const char16_t next = text[at];
  if (next != u'>' && next != u' ' && next != u'\t' && next != u'\r' && next != u'\n' && next != u'/')
    return std::u16string_view::npos;
  const std::size_t close = text.find(u'>', at);
  if (close == std::u16string_view::npos || text[close - 1] == u'/') return std::u16string_view::npos;
  return close + 1;
}

}  // namespace

bool MayHoldSecrets(std::u16string_view text) {
  for (std::size_t at = 0; (at = kapi::FindAnyOf<u'<'>(text, at)) != text.npos; ++at) {
    const std::u16string_view rest = text.substr(at);
    if (rest.size() < 2 || !IsSecretInitial(rest[1])) continue;
    for (const Secret& secret : kSecrets)
      if (rest.starts_with(secret.open)) return true;
  }
  return false;
}

std::u16string MaskSecrets(std::u16string_view text) {
  if (!MayHoldSecrets(text)) return std::u16string(text);
  std::u16string out(text);
  for (const auto& secret : kSecrets) {
    const std::u16string_view name = secret.open.substr(1);
    std::size_t from = 0;
    while ((from = out.find(secret.open, from)) != std::u16string::npos) {
      const std::size_t content = AfterStartTag(out, from, name);
      if (content == std::u16string::npos) {
        from += secret.open.size();
        continue;
      }
      std::size_t end = out.find(secret.close, content);
      // An element cut off by the end of the text still has its secret hidden.
      if (end == std::u16string::npos) end = out.size();
      if (end > content) out.replace(content, end - content, kMask);
      from = content + (end > content ? kMask.size() : 0);
    }
  }
  return out;
}

}  // namespace stanzer
