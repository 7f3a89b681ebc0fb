// A chat window's log receiving a long conversation: N messages appended through the chat log
// into a real rich text control (offscreen, shown, the event loop run after each message as it
// would be between arrivals). The time measured is that of the last 1,000 messages, reported per
// message; counters give the first 1,000 for comparison, their ratio, and the resident memory
// the log took.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include "messaging/ChatLog.h"
#include "messaging/TExRichEdit.h"

using namespace kestrum;

namespace {

constexpr int kMeasured = 1000;

long ResidentBytesNow() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

// Alternately theirs (formatted, now and then with a link) and ours (plain).
void AppendMessage(ChatLog& log, int i, const QDateTime& when) {
  if (i % 2 == 0) {
    const QString text = QStringLiteral("Message %1 from the peer").arg(i);
    const QString xhtml =
        i % 10 == 0 ? QStringLiteral("<body><strong>%1</strong> see https://example.org/%2</body>").arg(text).arg(i)
                    : QStringLiteral("<body><em>%1</em></body>").arg(text);
    log.AppendIncoming(QStringLiteral("Alice"), when, text, xhtml);
  } else {
    log.AppendOutgoing(QStringLiteral("Me"), when, QStringLiteral("Answer number %1, plain text").arg(i), {});
  }
  QApplication::processEvents();
}

void BM_ChatAppend(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  const QDateTime when = QDateTime::currentDateTime();
  double firstSeconds = 0;
  double lastSeconds = 0;
  double residentPerMessage = 0;
  for (auto _ : state) {
    const long before = ResidentBytesNow();
    TExRichEdit edit;
    edit.setReadOnly(true);
    edit.resize(480, 360);
    edit.show();
    ChatLog log(edit);
    QElapsedTimer clock;
    for (int i = 0; i < total; ++i) {
      if (i == 0 || i == total - kMeasured) clock.restart();
      AppendMessage(log, i, when);
      if (i == kMeasured - 1) firstSeconds = clock.nsecsElapsed() / 1e9;
      if (i == total - 1) lastSeconds = clock.nsecsElapsed() / 1e9;
    }
    state.SetIterationTime(lastSeconds / kMeasured);
    residentPerMessage = static_cast<double>(ResidentBytesNow() - before) / total;
  }
  state.counters["first_1000_per_message_us"] = firstSeconds / kMeasured * 1e6;
  state.counters["last_1000_per_message_us"] = lastSeconds / kMeasured * 1e6;
  state.counters["last_vs_first"] = firstSeconds > 0 ? lastSeconds / firstSeconds : 0;
  state.counters["resident_bytes_per_message"] = residentPerMessage;
}

}  // namespace

BENCHMARK(BM_ChatAppend)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
