/*
 * Benchmarks the engine's fragment parser on generated Jabber traffic, with Expat on the same text
 * as a reference. Each benchmark builds its input once, outside the timed loop: generated text is
 * cut into pieces, and for the engine's parser it is also converted to wide strings. ParsePieces
 * then feeds the pieces to one parser object that is reused across iterations. Throughput is
 * counted from the UTF-8 size of the pieces, so the engine and Expat report against the same byte
 * counts. The two large-stanza benchmarks compare one big message fed in small cuts with the same
 * message fed whole.
 */
#include <benchmark/benchmark.h>
#include <expat.h>

#include "StanzaStream.h"
#include "XML.h"
#include "XMLParser.h"

namespace {

using kxml::TXMLElementList;
using kxml::TXMLParser2;

// 4 << 20 is 4,194,304 bytes; the generators aim near this length, not exactly at it.
constexpr std::size_t kStreamBytes = 4 << 20;
constexpr std::size_t kLargeMessageBytes = 4 << 20;

// Counts the narrow UTF-8 pieces, not their wide copies, so bytes per second means the same for
// the parser runs and the Expat run.
std::size_t TotalBytes(const std::vector<std::string>& pieces) {
  std::size_t n = 0;
  for (const auto& p : pieces) n += p.size();
  return n;
}

// What the program hands the parser: wide strings, converted when the data arrived.
std::vector<kapi::BStr> Wide(const std::vector<std::string>& pieces) {
  // Done before timing, so each iteration measures parsing only and not the UTF-8 conversion.
  std::vector<kapi::BStr> wide;
  for (const auto& p : pieces) wide.push_back(kapi::BStr::FromUtf8(p));
  return wide;
}

// Feeds the pieces as the program does: a fresh pair of lists whenever the stack is empty.
std::size_t ParsePieces(IXMLParser* parser, const std::vector<kapi::BStr>& pieces) {
  // stack carries the open elements from one piece to the next; a stanza is complete when the
  // stack is empty again, and results then holds what was finished.
  std::size_t stanzas = 0;
  kapi::ComPtr<TXMLElementList> stack, results;
  for (const kapi::BStr& piece : pieces) {
    // A new pair is made for the first piece and after every piece that emptied the stack.
    // Example: piece A closes two stanzas and piece B opens a third; after A the stack is empty
    // and stanzas grows by results' count; B gets fresh lists and leaves one open element, so
    // nothing is added for it.
    if (!stack || stack->Count() == 0) {
      stack = kapi::Make<TXMLElementList>();
      results = kapi::Make<TXMLElementList>();
    }
    kapi::Check(parser->ParseFragment(piece.Get(), stack.Get(), results.Get()));
    if (stack->Count() == 0) stanzas += results->Count();
  }
  return stanzas;
}

void BM_ParseStream(benchmark::State& state) {
  const auto pieces = xmlbench::CutAfterTags(xmlbench::MakeStanzaStream(kStreamBytes), 1400);
  const auto wide = Wide(pieces);
  auto parser = kapi::Make<TXMLParser2>();
  std::size_t stanzas = 0;
  // Only the last iteration's count is kept for the counter.
  for (auto _ : state) stanzas = ParsePieces(parser.Get(), wide);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(pieces)));
  state.counters["stanzas"] = static_cast<double>(stanzas);
}
BENCHMARK(BM_ParseStream)->Unit(benchmark::kMillisecond);

// Handlers that do nothing, so Expat tokenises and makes its callbacks but no other work is timed.
void NoStart(void*, const XML_Char*, const XML_Char**) {}
void NoEnd(void*, const XML_Char*) {}
void NoText(void*, const XML_Char*, int) {}

void BM_ExpatReference(benchmark::State& state) {
  const auto pieces = xmlbench::CutAfterTags(xmlbench::MakeStanzaStream(kStreamBytes), 1400);
  // Expat has to see the stream's root element and its namespace declarations before the stanzas.
  // The header is not part of the counted bytes.
  const std::string header = "<stream:stream xmlns:stream='http://etherx.jabber.org/streams' xmlns='jabber:client'>";
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetElementHandler(parser, NoStart, NoEnd);
    XML_SetCharacterDataHandler(parser, NoText);
    // isFinal stays false on every call because the root element is never closed.
    XML_Parse(parser, header.data(), static_cast<int>(header.size()), XML_FALSE);
    for (const auto& p : pieces)
      if (XML_Parse(parser, p.data(), static_cast<int>(p.size()), XML_FALSE) != XML_STATUS_OK)
        state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
    XML_ParserFree(parser);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(pieces)));
}
BENCHMARK(BM_ExpatReference)->Unit(benchmark::kMillisecond);

void BM_LargeStanzaChunked(benchmark::State& state) {
  const auto pieces = xmlbench::CutOutsideMarkup(xmlbench::MakeLargeMessage(kLargeMessageBytes),
                                                 static_cast<std::size_t>(state.range(0)));
  const auto wide = Wide(pieces);
  auto parser = kapi::Make<TXMLParser2>();
  // DoNotOptimize keeps the call's result in use.
  for (auto _ : state) benchmark::DoNotOptimize(ParsePieces(parser.Get(), wide));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(pieces)));
  state.counters["fragments"] = static_cast<double>(pieces.size());
}
BENCHMARK(BM_LargeStanzaChunked)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_LargeStanzaWhole(benchmark::State& state) {
  // One piece that holds the whole message, so the parser gets it in a single call.
  const std::vector<std::string> pieces{xmlbench::MakeLargeMessage(kLargeMessageBytes)};
  const auto wide = Wide(pieces);
  auto parser = kapi::Make<TXMLParser2>();
  for (auto _ : state) benchmark::DoNotOptimize(ParsePieces(parser.Get(), wide));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes(pieces)));
}
BENCHMARK(BM_LargeStanzaWhole)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
