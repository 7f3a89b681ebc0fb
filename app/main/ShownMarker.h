// For the start-up benchmark: with KESTRUM_BENCH_SHOWN_MARKER set, the first time a window is
// painted one line "shown <microseconds since the epoch>" goes to standard error. Without the
// variable nothing is installed.
#pragma once

class QWidget;

namespace kestrum {

void MarkFirstPaintForBenchmark(QWidget& window);

}  // namespace kestrum
