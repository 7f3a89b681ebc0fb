/*
 * Polls a condition while delivering the Qt events waiting for this thread, giving up after 20000
 * ms.
 */
#include "support/program/PostedEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace kestrum::test {

bool Until(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 20000) return false;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    // The short sleep keeps the loop from using a whole core between checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace kestrum::test
