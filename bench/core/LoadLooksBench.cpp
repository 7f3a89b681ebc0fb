// Start-up cost of the look: loading the shipped icon set, emoticon scheme and sound scheme
// from the program folder (KESTRUM_DATA_DIR, else the build tree's, else <exe>/../share/kestrum).
#ifdef KESTRUM_HAVE_ICONS

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include "looks/EmoticonSchemeList.h"
#include "looks/IconSetManager.h"

#if __has_include("looks/SoundSchemeManager.h")
#include "looks/SoundSchemeManager.h"
#define KESTRUM_BENCH_SOUNDS 1
#endif

namespace {

QString ProgramDir() {
  if (qEnvironmentVariableIsSet("KESTRUM_DATA_DIR")) return qEnvironmentVariable("KESTRUM_DATA_DIR");
#ifdef KESTRUM_BUILD_DATA_DIR
  return QStringLiteral(KESTRUM_BUILD_DATA_DIR);
#else
  return QStringLiteral("share/kestrum");
#endif
}

void BM_LoadLooks(benchmark::State& state) {
  const QString dir = ProgramDir();
  if (!QFileInfo(dir + QStringLiteral("/Icons")).isDir()) {
    state.SkipWithError("no Icons folder in the program folder (set KESTRUM_DATA_DIR)");
    return;
  }
  int images = 0, emoticons = 0;
  for (auto _ : state) {
    TIconSetManager icons;
    icons.Load(dir);
    TEmoticonSchemeList schemes;
    schemes.Load(dir);
    schemes.SelectCurrent(QString());
#ifdef KESTRUM_BENCH_SOUNDS
    TSoundSchemeManager sounds(nullptr);
    sounds.LoadSchemes(dir);
    benchmark::DoNotOptimize(sounds.CurrentScheme());
#endif
    images = icons.ImageCount();
    emoticons = schemes.Current() ? schemes.Current()->Count() : 0;
    benchmark::DoNotOptimize(images);
  }
  state.counters["images"] = images;
  state.counters["emoticons"] = emoticons;
  state.SetLabel(
#ifdef KESTRUM_BENCH_SOUNDS
      "icons+emoticons+sounds"
#else
      "icons+emoticons"
#endif
  );
}
BENCHMARK(BM_LoadLooks)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // KESTRUM_HAVE_ICONS
