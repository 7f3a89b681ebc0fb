// Event store speed: writing one record per call as the program does, and the per-contact
// history list against stores of growing size.
#include "history/EventStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace kestrum;

namespace {

constexpr int kContacts = 1000;

QString ContactJid(int i) { return QStringLiteral("contact%1@example.org").arg(i); }

void BM_WriteEvent(benchmark::State& state) {
  QTemporaryDir dir;
  EventStore store(dir.path());
  DATE stamp = 46000;
  int i = 0;
  const QString text = QStringLiteral("A chat line of ordinary length, with an apostrophe: it's here.");
  for (auto _ : state) {
    stamp += 1.0 / 86400;
    store.WriteEventToDB(QStringLiteral("Kestrum.ChatMsg"), stamp, 0, ContactJid(i++ % kContacts),
                         QStringLiteral("Contact"), text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteEvent);

// Stores are filled once per size and kept for the run: filling a million records takes a while.
EventStore& FilledStore(int records) {
  static QTemporaryDir root;
  static std::map<int, std::unique_ptr<EventStore>> stores;
  auto& store = stores[records];
  if (!store) {
    const QString dir = root.filePath(QString::number(records));
    store = std::make_unique<EventStore>(dir);
    TSQLite& db = store->Database();
    db.Execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < records; ++i)
      store->WriteEventToDB(i % 7 ? QStringLiteral("Kestrum.ChatMsg") : QStringLiteral("Kestrum.Message"),
                            40000.0 + i / 1000.0, i % 2, ContactJid(i % kContacts), QStringLiteral("Contact"),
                            QStringLiteral("Message text number %1").arg(i));
    db.Execute(QStringLiteral("COMMIT"));
  }
  return *store;
}

void BM_ContactHistory(benchmark::State& state) {
  EventStore& store = FilledStore(static_cast<int>(state.range(0)));
  int i = 0;
  size_t rows = 0;
  for (auto _ : state) {
    const auto records = store.History(ContactJid(i++ % kContacts));
    rows += records.size();
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["rows_per_query"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
// 200,000 records give the same 200 rows per contact as 1,000,000, for comparing store size alone.
BENCHMARK(BM_ContactHistory)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
