#include "ReceivedText.h"

#include <algorithm>

#include "kapi/FindUnit.h"
#include "kapi/Utf.h"

namespace stanzer {

namespace {

// The number of bytes at the end of text that start a UTF-8 sequence not yet complete.
std::size_t IncompleteTail(std::string_view text) {
  const std::size_t scan = std::min<std::size_t>(text.size(), 3);
  for (std::size_t back = 1; back <= scan; ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = 1;
    if ((byte & 0xE0) == 0xC0)
      length = 2;
    else if ((byte & 0xF0) == 0xE0)
      length = 3;
    else if ((byte & 0xF8) == 0xF0)
      length = 4;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

std::u16string ReceivedTextDecoder::Decode(std::string_view bytes) {
  if (pending_.empty()) {
    // The usual case: the last read ended on a whole character, so this one is decoded where it lies.
    const std::size_t keep = IncompleteTail(bytes);
    auto text = kapi::Utf8ToUtf16(bytes.substr(0, bytes.size() - keep));
    pending_.assign(bytes.substr(bytes.size() - keep));
    return text;
  }
  pending_.append(bytes);
  const std::size_t keep = IncompleteTail(pending_);
  std::u16string text = kapi::Utf8ToUtf16(std::string_view(pending_).substr(0, pending_.size() - keep));
  pending_.erase(0, pending_.size() - keep);
  return text;
}

namespace {

constexpr std::u16string_view kErrorName = u"<stream:error";

// Whether text starts with an opening of the error element: its name, then '>', "/>" or a space.
bool ErrorOpens(std::u16string_view text) {
  if (text.size() <= kErrorName.size() || !text.starts_with(kErrorName)) return false;
  const auto next = text.substr(kErrorName.size());
  return next[0] == u'>' || next[0] == u' ' || next.starts_with(u"/>");
}

}  // namespace

std::size_t StreamErrorWatch::Find(std::u16string_view text) {
  // Enough of the end to complete an opening that the next read finishes.
  constexpr std::size_t kKeep = 15;
  // An opening begun in the earlier read: only the seam needs looking at, not all the text.
  char16_t buffer[2 * kKeep];
  const std::size_t head = std::min(text.size(), kKeep);
  std::copy(tail_.begin(), tail_.end(), buffer);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(head), buffer + tail_.size());
  const std::u16string_view seam(buffer, tail_.size() + head);
  bool begunEarlier = false;
  for (std::size_t at = 0; at < tail_.size() && !begunEarlier; ++at)
    begunEarlier = seam[at] == u'<' && ErrorOpens(seam.substr(at));
  if (text.size() >= kKeep)
    tail_.assign(text.substr(text.size() - kKeep));
  else
    tail_.assign(seam.substr(seam.size() > kKeep ? seam.size() - kKeep : 0));
  if (begunEarlier) return 0;
  for (auto at = kapi::FindAnyOf<u'<'>(text, 0); at != std::u16string_view::npos;
       at = kapi::FindAnyOf<u'<'>(text, at + 1))
    if (ErrorOpens(text.substr(at))) return at;
  return std::u16string_view::npos;
}

}  // namespace stanzer
