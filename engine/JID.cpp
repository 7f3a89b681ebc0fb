#include "JID.h"

#include <atomic>

#include "Escape.h"
#include "Interop.h"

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
  if (auto* own = dynamic_cast<TJID*>(jid)) return AsciiUpper(XMLUnescape(own->BaseText()));
  return AsciiUpper(XMLUnescape(Read(jid, &IJID::get_Base)));
}

void TJID::ParseText(std::u16string_view text) {
  if (watched_) g_watchedEpoch.fetch_add(1, std::memory_order_relaxed);
  const std::u16string s = XMLEscape(Trim(text), true);
  const std::size_t at = s.rfind(u'@');
  const std::size_t slash = s.find(u'/');
  username_ = at != std::u16string::npos ? s.substr(0, at) : std::u16string();
  resource_ = slash != std::u16string::npos ? s.substr(slash + 1) : std::u16string();
  const std::size_t separators = (at != std::u16string::npos) + (slash != std::u16string::npos);
  const std::size_t start = at != std::u16string::npos ? at + 1 : 0;
  const long long length = static_cast<long long>(s.size()) - static_cast<long long>(resource_.size()) -
                           static_cast<long long>(username_.size()) - static_cast<long long>(separators);
  server_ = length > 0 && start < s.size() ? s.substr(start, static_cast<std::size_t>(length)) : std::u16string();
  base_ = username_.empty() ? server_ : username_ + u"@" + server_;
  full_ = resource_.empty() ? base_ : base_ + u"/" + resource_;
}

std::u16string TJID::Plain() const { return XMLUnescape(full_); }

HRESULT TJID::Validate(VARIANT_BOOL* result) {
  return kapi::Guard([&] { *result = VARIANT_TRUE; });
}
HRESULT TJID::get_Server(BSTR* value) {
  return kapi::Guard([&] { *value = kapi::AllocBStr(server_); });
}
HRESULT TJID::get_Base(BSTR* value) {
  return kapi::Guard([&] { *value = kapi::AllocBStr(base_); });
}
HRESULT TJID::get_Username(BSTR* value) {
  return kapi::Guard([&] { *value = kapi::AllocBStr(username_); });
}
HRESULT TJID::get_Resource(BSTR* value) {
  return kapi::Guard([&] { *value = kapi::AllocBStr(resource_); });
}
HRESULT TJID::ToString(BSTR* result) {
  return kapi::Guard([&] { *result = kapi::AllocBStr(Plain()); });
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
      equal = AsciiUpper(Read(jid, &IJID::get_Base)) == AsciiUpper(base_);
    }
    *result = ToVariantBool(equal);
  });
}

HRESULT TJID::AssignTo(IJID* dest) {
  return kapi::Guard([&] {
    if (!dest) throw kapi::Error("JID assign: no destination", E_POINTER);
    Write(dest, &IJID::Parse, Plain());
  });
}

}  // namespace stanzer
