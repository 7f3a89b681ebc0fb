// XHTML of messages to a document and back.
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "messaging/XhtmlReader.h"
#include "messaging/XhtmlWriter.h"

namespace {

// About 1 MB of messages as the program and other clients format them.
const QStringList& Corpus() {
  // Built on the first call only. Messages are added until their UTF-8 total reaches 1 MiB, so the
  // last message may take it slightly past.
  static const QStringList corpus = [] {
    const QStringList words{"hello", "there", "&amp;", "meeting", "&lt;tag&gt;", "tomorrow", "lunch", "&quot;ok&quot;"};
    const QStringList colours{"#ff0000", "#008000", "#0000ff", "#804000"};
    QStringList messages;
    qsizetype bytes = 0;
    for (int i = 0; bytes < 1024 * 1024; ++i) {
      QString text;
      // 7 and the eight words have no common factor, so for i = 0 the indices run 0, 7, 6, 5, 4,
      // 3, 2, 1, 0, 7, 6, 5, and each message mixes escapes with plain words.
      for (int w = 0; w < 12; ++w) text += words[(i + w * 7) % words.size()] + u' ';
      const QString message =
          QStringLiteral(
              "<html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>"
              "<p>%1<strong>%2</strong></p><p><span style=\"font-family:Arial;font-size:%3pt;color:%4\">%1"
              "<em>%2</em></span><br/><span style=\"text-decoration: underline\">%2</span></p></body></html>")
              .arg(text, words[i % words.size()], QString::number(9 + i % 8), colours[i % colours.size()]);
      bytes += message.toUtf8().size();
      messages << message;
    }
    return messages;
  }();
  return corpus;
}

void BM_XhtmlRoundTrip(benchmark::State& state) {
  const QStringList& corpus = Corpus();
  qsizetype bytes = 0;
  // Counted once, outside the timed loop.
  for (const QString& message : corpus) bytes += message.toUtf8().size();
  for (auto _ : state) {
    for (const QString& message : corpus) {
      // A fresh document for each message, so each conversion starts from empty.
      QTextDocument document;
      QTextCursor cursor(&document);
      kestrum::InsertXhtml(cursor, message);
      benchmark::DoNotOptimize(kestrum::DocumentToXhtml(document));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["messages"] = static_cast<double>(corpus.size());
}
BENCHMARK(BM_XhtmlRoundTrip)->Unit(benchmark::kMillisecond);

// Hostile nesting: N spans, each with a style, each holding a letter and the next span.
void BM_XhtmlNestedSpans(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  QString xhtml = QStringLiteral("<body>");
  // Colour is i as six zero-padded hex digits and size runs from 6 to 65 pt; for example, i = 255
  // gives "0000ff" at 21 pt.
  for (int i = 0; i < depth; ++i)
    xhtml += QStringLiteral("<span style='color:#%1;font-size:%2pt'>x")
                 .arg(i % 0xffffff, 6, 16, QLatin1Char('0'))
                 .arg(6 + i % 60);
  // All spans close only at the end, so the nesting depth equals depth.
  xhtml += QString(QStringLiteral("</span>")).repeated(depth) + QStringLiteral("</body>");
  for (auto _ : state) {
    QTextDocument document;
    QTextCursor cursor(&document);
    kestrum::InsertXhtml(cursor, xhtml);
    benchmark::DoNotOptimize(kestrum::DocumentToXhtml(document));
  }
  // Lets the library fit linear growth from the 10,000 and 100,000 runs.
  state.SetComplexityN(depth);
  state.SetBytesProcessed(static_cast<int64_t>(xhtml.size()) * state.iterations());
}
BENCHMARK(BM_XhtmlNestedSpans)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
