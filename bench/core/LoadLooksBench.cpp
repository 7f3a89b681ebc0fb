// Start-up cost of the look: loading the shipped icon set, emoticon scheme and sound scheme
// from the program folder (KESTRUM_DATA_DIR, else the build tree's).
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include "looks/EmoticonSchemeList.h"
#include "looks/IconSetManager.h"
#include "looks/SoundSchemeManager.h"

using namespace kestrum;

namespace {

QString ProgramDir() {
  // The variable, when set, wins over the folder compiled in as KESTRUM_BUILD_DATA_DIR.
  if (qEnvironmentVariableIsSet("KESTRUM_DATA_DIR")) return qEnvironmentVariable("KESTRUM_DATA_DIR");
  return QStringLiteral(KESTRUM_BUILD_DATA_DIR);
}

void BM_LoadLooks(benchmark::State& state) {
  const QString dir = ProgramDir();
  // Without an Icons folder the run is reported as skipped instead of being timed.
  if (!QFileInfo(dir + QStringLiteral("/Icons")).isDir()) {
    state.SkipWithError("no Icons folder in the program folder (set KESTRUM_DATA_DIR)");
    return;
  }
  int images = 0, emoticons = 0;
  for (auto _ : state) {
    // Each iteration builds fresh managers, so no pass reuses what an earlier pass loaded.
    TIconSetManager icons;
    icons.Load(dir);
    TEmoticonSchemeList schemes;
    schemes.Load(dir);
    schemes.SelectCurrent(QString());
    TSoundSchemeManager sounds(nullptr);
    sounds.LoadSchemes(dir);
    benchmark::DoNotOptimize(sounds.CurrentScheme());
    // The counts come from the last pass and become the run's counters, which shows whether the
    // icon set and emoticon scheme actually loaded.
    images = icons.ImageCount();
    emoticons = schemes.Current() ? schemes.Current()->Count() : 0;
    benchmark::DoNotOptimize(images);
  }
  state.counters["images"] = images;
  state.counters["emoticons"] = emoticons;
}
BENCHMARK(BM_LoadLooks)->Unit(benchmark::kMillisecond);

}  // namespace
