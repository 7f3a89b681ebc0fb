// The yardstick of the program benchmark: the least a Qt Widgets program does to show a main
// window (a QMainWindow with a label). With KESTRUM_BENCH_SHOWN_MARKER set it prints
// "shown <microseconds since the epoch>" to standard error at its first paint, as kestrum does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "main/ShownMarker.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel(QStringLiteral("A minimal Qt Widgets window")));
  kestrum::MarkFirstPaintForBenchmark(window);
  window.show();
  return app.exec();
}
