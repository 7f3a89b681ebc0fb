/*
 * Only when the benchmark variable is set, installs a one-shot event filter on a window that
 * prints the wall-clock time of its first paint.
 */
#include "main/ShownMarker.h"

#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace kestrum {

namespace {

// Removes itself after the first paint, so the window's later paints pay nothing.
class FirstPaintMarker : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto now =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
      std::fprintf(stderr, "shown %lld\n", static_cast<long long>(now.count()));
      std::fflush(stderr);
      watched->removeEventFilter(this);
      // The filter is deleted later, not at once, because it is still running inside eventFilter.
      deleteLater();
    }
    // Always returns false, so the paint itself goes ahead normally.
    return false;
  }
};

}  // namespace

void MarkFirstPaintForBenchmark(QWidget& window) {
  if (!qEnvironmentVariableIsSet("KESTRUM_BENCH_SHOWN_MARKER")) return;
  window.installEventFilter(new FirstPaintMarker(&window));
}

}  // namespace kestrum
