#include "ReceivedText.h"

#include <algorithm>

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
  pending_.append(bytes);
  const std::size_t keep = IncompleteTail(pending_);
  std::u16string text = kapi::Utf8ToUtf16(std::string_view(pending_).substr(0, pending_.size() - keep));
  pending_.erase(0, pending_.size() - keep);
  return text;
}

std::size_t StreamErrorWatch::Find(std::u16string_view text) {
  static constexpr std::u16string_view kOpenings[] = {u"<stream:error>", u"<stream:error/>", u"<stream:error "};
  std::u16string window = tail_;
  window.append(text);
  auto first = std::u16string::npos;
  for (auto opening : kOpenings) first = std::min(first, window.find(opening));
  const auto tailSize = tail_.size();
  // Enough of the end to complete an opening that the next read finishes.
  constexpr std::size_t kKeep = 15;
  tail_ = window.size() > kKeep ? window.substr(window.size() - kKeep) : window;
  if (first == std::u16string::npos) return std::u16string_view::npos;
  return first > tailSize ? first - tailSize : 0;
}

}  // namespace stanzer
