// "Event History" on a large store: from the command to a shown window with its rows laid out.
#include "core/TimerFactory.h"
#include "history/EventStore.h"
#include "history/TimeStamp.h"
#include "historywindows/HistoryWindows.h"
#include "historywindows/THistoryForm.h"
#include "widgets/WindowFactory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>

using namespace kestrum;

namespace {

// One store per size and process: years of chat with 1,000 contacts, one record in fifty a
// program error, written in one transaction (filling it record by record would take minutes).
struct BigStore {
  explicit BigStore(std::int64_t records) {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    store = std::make_unique<EventStore>(dir.path());
    const double start = history::ToDate(QDateTime(QDate(2019, 1, 1), QTime(0, 0)));
    QString sql = QStringLiteral(
                      "BEGIN;"
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<@count) "
                      "INSERT INTO HistoryEx (TypeID,TimeStamp,Direction,JID,Name,Text,Field1,Field2,Read) "
                      "SELECT CASE WHEN i%50=0 THEN 'Kestrum.App.Exception' WHEN i%3=0 THEN 'Kestrum.Message' "
                      "ELSE 'Kestrum.ChatMsg' END, @start+i/500.0, i%2, "
                      "CASE WHEN i%50=0 THEN '' ELSE 'contact'||(i%1000)||'@example.org' END, "
                      "'Contact '||(i%1000), "
                      "'Message number '||i||' with some words to wrap in the text column of the list "
                      "'||substr('and a varying tail of more words ',1,i%33), '', '', 0 FROM n;"
                      "COMMIT;")
                      // Not QString::arg: the modulo signs would read as its markers.
                      .replace(QStringLiteral("@count"), QString::number(records))
                      .replace(QStringLiteral("@start"), QString::number(start, 'f', 6));
    if (!store->Database().Execute(sql)) throw std::runtime_error(store->Database().ErrorText().toStdString());
  }
  QTemporaryDir dir;
  std::unique_ptr<EventStore> store;
};

EventStore& StoreOf(std::int64_t records) {
  static std::map<std::int64_t, std::unique_ptr<BigStore>> stores;
  auto& slot = stores[records];
  if (!slot) slot = std::make_unique<BigStore>(records);
  return *slot->store;
}

void BM_HistoryWindowOpen(benchmark::State& state) {
  EventStore& store = StoreOf(state.range(0));
  WindowFactory windows;
  QtTimerFactory timers;
  RegisterHistoryWindows(windows, nullptr, {});
  const HistoryWindowServices services{store, windows, timers, QFont()};
  int rows = 0;
  for (auto _ : state) {
    THistoryForm* form = OpenEventHistory(services);
    if (!form) throw std::runtime_error("no history window");
    QCoreApplication::processEvents();  // the first layout and paint of the shown window
    rows = form->List()->rowCount();
    state.PauseTiming();
    delete form;
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_HistoryWindowOpen)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
