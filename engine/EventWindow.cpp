#include "EventWindow.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace stanzer {

namespace {

class ReaderEvent : public QEvent {
 public:
  ReaderEvent(int type, StanzerEventWindow::Reader reader) : QEvent(static_cast<QEvent::Type>(type)), reader(reader) {}
  StanzerEventWindow::Reader reader;
};

class TextEvent : public ReaderEvent {
 public:
  TextEvent(int type, StanzerEventWindow::Reader reader, std::u16string text)
      : ReaderEvent(type, reader), text(std::move(text)) {}
  std::u16string text;
};

class ErrorEvent : public ReaderEvent {
 public:
  ErrorEvent(StanzerEventWindow::Reader reader, JCStatus status, std::string reason)
      : ReaderEvent(StanzerEventWindow::kError, reader), status(status), reason(std::move(reason)) {}
  JCStatus status;
  std::string reason;
};

}  // namespace

void StanzerEventWindow::PostConnected(Reader reader, std::u16string streamID) {
  QCoreApplication::postEvent(this, new TextEvent(kConnected, reader, std::move(streamID)));
}
void StanzerEventWindow::PostDisconnected(Reader reader) {
  QCoreApplication::postEvent(this, new ReaderEvent(kDisconnected, reader));
}
void StanzerEventWindow::PostData(Reader reader, std::u16string text) {
  QCoreApplication::postEvent(this, new TextEvent(kData, reader, std::move(text)));
}
void StanzerEventWindow::PostError(Reader reader, JCStatus status, std::string reason) {
  QCoreApplication::postEvent(this, new ErrorEvent(reader, status, std::move(reason)));
}

void StanzerEventWindow::customEvent(QEvent* event) {
  // Nothing may be thrown into Qt's event loop: a failure of routing ends here, reported.
  try {
    switch (static_cast<int>(event->type())) {
      case kConnected: {
        auto* e = static_cast<TextEvent*>(event);
        if (handlers_.connected) handlers_.connected(e->reader, e->text);
        break;
      }
      case kDisconnected:
        if (handlers_.disconnected) handlers_.disconnected(static_cast<ReaderEvent*>(event)->reader);
        break;
      case kData: {
        auto* e = static_cast<TextEvent*>(event);
        if (handlers_.data) handlers_.data(e->reader, e->text);
        break;
      }
      case kError: {
        auto* e = static_cast<ErrorEvent*>(event);
        if (handlers_.error) handlers_.error(e->reader, e->status, e->reason);
        break;
      }
      default:
        QObject::customEvent(event);
    }
  } catch (const std::exception& e) {
    qWarning("Stanzer: %s", e.what());
  }
}

}  // namespace stanzer
