// The yardstick of the program benchmark: the least a Qt Widgets program does to show a main
// window (a QMainWindow with a label). With KESTRUM_BENCH_SHOWN_MARKER set it prints
// "shown <microseconds since the epoch>" to standard error at its first paint, as kestrum does.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include <chrono>
#include <cstdio>

namespace {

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
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel(QStringLiteral("A minimal Qt Widgets window")));
  FirstPaintMarker marker;
  if (qEnvironmentVariableIsSet("KESTRUM_BENCH_SHOWN_MARKER")) window.installEventFilter(&marker);
  window.show();
  return app.exec();
}
