// The one test main for tests that need an application object: widgets, pixmaps and queued
// signals all need one, and it must exist before the first test runs. Off screen unless the
// caller chose a platform.
#include <QApplication>

#include "support/TestMain.h"

// Qt's font set-up leaves fontconfig's caches allocated at exit; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return kestrum::test::RunAllTests<QApplication>(argc, argv);
}
