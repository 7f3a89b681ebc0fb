// Feeds the input, cut at '>' positions chosen by its first byte, through ParseFragment with
// one element stack and one result list, then reads everything that was built.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "XML.h"
#include "XMLParser.h"

namespace {

void ReadTree(kxml::TXMLElement& e, int depthLeft) {
  (void)e.Text();
  (void)e.XML(false);
  if (depthLeft == 0) return;
  kxml::TXMLElementList& children = e.Children();
  for (std::size_t i = 0; i < children.Count(); ++i)
    if (kxml::TXMLElement* child = children.At(static_cast<std::int64_t>(i)).own) ReadTree(*child, depthLeft - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::mt19937 rng(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '>' && (rng() & 1)) {
      pieces.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  pieces.push_back(text.substr(start));

  auto stack = kapi::Make<kxml::TXMLElementList>();
  auto results = kapi::Make<kxml::TXMLElementList>();
  auto parser = kapi::Make<kxml::TXMLParser2>();
  for (std::string_view piece : pieces) {
    kapi::BStr wide = kapi::BStr::FromUtf8(piece);
    // Failures (an end tag with nothing open) are part of the contract; the lists stay usable.
    parser->ParseFragment(wide.Get(), stack.Get(), results.Get());
    kapi::ClearErrorText();
  }
  for (std::size_t i = 0; i < results->Count(); ++i)
    if (kxml::TXMLElement* e = results->At(static_cast<std::int64_t>(i)).own) {
      (void)e->XML(true);
      ReadTree(*e, 3);
    }
  return 0;
}
