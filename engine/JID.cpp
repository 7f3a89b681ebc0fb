#include "JID.h"

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

#include "Interop.h"
#include "kapi/XmlEscape.h"

namespace stanzer {

namespace {

// White space or control character, by Unicode class.
bool IsBlank(char16_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The longest part an address may have, in UTF-8 bytes.
constexpr std::size_t kMaxPartBytes = 1023;

bool PartFits(std::u16string_view part, bool spacesAllowed) {
  for (char16_t c : part)
    if (IsControl(c) || (!spacesAllowed && IsBlank(c))) return false;
  // A UTF-16 unit makes at most three UTF-8 bytes, so only a long part needs counting.
  if (part.size() * 3 <= kMaxPartBytes) return true;
  return kapi::Utf16ToUtf8(part).size() <= kMaxPartBytes;
}

struct AddressParts {
  std::u16string_view local, domain, resource;
};

// The first "/" ends the domain, and an "@" before it ends the local part. Text that leaves
// a part empty after its separator, or a part that no address may have, is no address.
std::optional<AddressParts> SplitAddress(std::u16string_view s) {
  AddressParts parts;
  std::u16string_view rest = s;
  if (const auto slash = s.find(u'/'); slash != std::u16string_view::npos) {
    parts.resource = s.substr(slash + 1);
    rest = s.substr(0, slash);
    if (parts.resource.empty()) return std::nullopt;
  }
  parts.domain = rest;
  if (const auto at = rest.find(u'@'); at != std::u16string_view::npos) {
    parts.local = rest.substr(0, at);
    parts.domain = rest.substr(at + 1);
    if (parts.local.empty()) return std::nullopt;
  }
  if (parts.domain.empty() || parts.domain.find(u'@') != std::u16string_view::npos) return std::nullopt;
  if (!PartFits(parts.local, false) || !PartFits(parts.domain, false) || !PartFits(parts.resource, true))
    return std::nullopt;
  return parts;
}

std::atomic<std::uint64_t> g_watchedEpoch{0};

}  // namespace

std::uint64_t TJID::WatchedEpoch() { return g_watchedEpoch.load(std::memory_order_relaxed); }

std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

std::u16string BareKey(IJID* jid) {
  // Text that is no address has no bare form: it is matched as a whole.
  if (auto* own = dynamic_cast<TJID*>(jid))
    return AsciiUpper(own->BaseText().empty() ? own->Plain() : kapi::XMLUnescape(own->BaseText()));
  auto base = Read(jid, &IJID::get_Base);
  return AsciiUpper(base.empty() ? JIDText(jid) : kapi::XMLUnescape(base));
}

void TJID::ParseText(std::u16string_view text) {
  // The new text is written over the old one.
  const std::less_equal<const char16_t*> notAfter;
  if (!text.empty() && notAfter(full_.data(), text.data()) && notAfter(text.data(), full_.data() + full_.size())) {
    const std::u16string copy(text);
    return ParseText(copy);
  }
  if (watched_) g_watchedEpoch.fetch_add(1, std::memory_order_relaxed);
  unparsed_ = false;
  const std::u16string_view s = Trim(text);
  const auto parts = SplitAddress(s);
  valid_ = parts.has_value();
  if (!valid_) {
    // No address: the text is kept as it came, so it is shown as what it is, but it has no
    // parts that could be taken for somebody's address.
    usernameLength_ = 0;
    baseLength_ = 0;
    full_ = kapi::XMLEscape(s, true);
    full_.shrink_to_fit();
    return;
  }
  // The parts are escaped one by one into the one string. The separators are in s, so s's
  // length is the whole unless escaping makes it longer, which addresses hardly ever need.
  full_.clear();
  full_.reserve(s.size());
  if (!parts->local.empty()) {
    kapi::AppendXMLEscaped(full_, parts->local, true);
    usernameLength_ = static_cast<std::uint32_t>(full_.size());
    full_.push_back(u'@');
  } else {
    usernameLength_ = 0;
  }
  kapi::AppendXMLEscaped(full_, parts->domain, true);
  baseLength_ = static_cast<std::uint32_t>(full_.size());
  if (!parts->resource.empty()) {
    full_.push_back(u'/');
    kapi::AppendXMLEscaped(full_, parts->resource, true);
  }
  if (full_.size() > s.size()) full_.shrink_to_fit();
}

void TJID::ParseUnparsed() {
  const std::u16string text = std::move(full_);
  // Not ParseText: the value was set when the text was, so nobody watching needs telling.
  const bool watched = std::exchange(watched_, false);
  ParseText(text);
  watched_ = watched;
}

std::u16string TJID::Plain() const { return kapi::XMLUnescape(Parsed().full_); }

HRESULT TJID::Validate(VARIANT_BOOL* result) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(IsValid()), result); });
}
HRESULT TJID::get_Server(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(ServerText(), value); });
}
HRESULT TJID::get_Base(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(BaseText(), value); });
}
HRESULT TJID::get_Username(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(UsernameText(), value); });
}
HRESULT TJID::get_Resource(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(ResourceText(), value); });
}
HRESULT TJID::ToString(BSTR* result) {
  return kapi::Guard([&] { kapi::Return(Plain(), result); });
}
HRESULT TJID::Parse(BSTR jid) {
  return kapi::Guard([&] { ParseText(kapi::View(jid)); });
}

HRESULT TJID::Compare(IJID* jid, KAPIJIDCompareMode compareMode, VARIANT_BOOL* result) {
  return kapi::Guard([&] {
    if (!jid) throw kapi::Error("JID compare: no JID to compare with", E_POINTER);
    bool equal = false;
    if (compareMode == cmExact) {
      equal = AsciiUpper(JIDText(jid)) == AsciiUpper(Plain());
    } else if (compareMode == cmNoResource) {
      equal = BareKey(jid) == BareKey(this);
    }
    kapi::Return(ToVariantBool(equal), result);
  });
}

HRESULT TJID::AssignTo(IJID* dest) {
  return kapi::Guard([&] {
    if (!dest) throw kapi::Error("JID assign: no destination", E_POINTER);
    Write(dest, &IJID::Parse, Plain());
  });
}

}  // namespace stanzer
