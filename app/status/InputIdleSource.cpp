/*
 * Measures idle time as the time since the last key press, mouse button press, mouse move or wheel
 * event passing the application-wide event filter. The clock starts at construction, so idle
 * counts from then until the first input.
 */
#include "status/InputIdleSource.h"

#include <QCoreApplication>
#include <QEvent>

namespace kestrum {

InputIdleSource::InputIdleSource() {
  sinceInput_.start();
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

InputIdleSource::~InputIdleSource() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

std::optional<std::chrono::milliseconds> InputIdleSource::IdleTime() {
  return std::chrono::milliseconds(sinceInput_.elapsed());
}

bool InputIdleSource::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      sinceInput_.restart();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrum
