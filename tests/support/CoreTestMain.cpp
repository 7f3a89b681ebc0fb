// The test main for tests that need only an event loop (the engine, kestrum-cli as a process):
// the same as the widget tests' main without the GUI, whose set-up would cost every test
// process far more than the test itself.
#include <QCoreApplication>

#include "support/TestMain.h"

int main(int argc, char** argv) { return kestrum::test::RunAllTests<QCoreApplication>(argc, argv); }
