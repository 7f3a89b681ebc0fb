#include "EventWindow.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace stanzer {

namespace {

class DataEvent : public QEvent {
 public:
  explicit DataEvent(std::u16string text)
      : QEvent(static_cast<QEvent::Type>(StanzerEventWindow::kData)), text(std::move(text)) {}
  std::u16string text;
};

class ErrorEvent : public QEvent {
 public:
  explicit ErrorEvent(JCStatus status)
      : QEvent(static_cast<QEvent::Type>(StanzerEventWindow::kError)), status(status) {}
  JCStatus status;
};

}  // namespace

void StanzerEventWindow::PostConnected() {
  QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kConnected)));
}
void StanzerEventWindow::PostDisconnected() {
  QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kDisconnected)));
}
void StanzerEventWindow::PostData(std::u16string text) {
  QCoreApplication::postEvent(this, new DataEvent(std::move(text)));
}
void StanzerEventWindow::PostError(JCStatus status) { QCoreApplication::postEvent(this, new ErrorEvent(status)); }

void StanzerEventWindow::customEvent(QEvent* event) {
  // Nothing may be thrown into Qt's event loop: a failure of routing ends here, reported.
  try {
    switch (static_cast<int>(event->type())) {
      case kConnected:
        if (handlers_.connected) handlers_.connected();
        break;
      case kDisconnected:
        if (handlers_.disconnected) handlers_.disconnected();
        break;
      case kData:
        if (handlers_.data) handlers_.data(static_cast<DataEvent*>(event)->text);
        break;
      case kError:
        if (handlers_.error) handlers_.error(static_cast<ErrorEvent*>(event)->status);
        break;
      default:
        QObject::customEvent(event);
    }
  } catch (const std::exception& e) {
    qWarning("Stanzer: %s", e.what());
  }
}

}  // namespace stanzer
