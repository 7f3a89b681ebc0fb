/*
 * Delivers the reader thread's events on the owner thread through Qt's posted-event queue. Each
 * Post method takes lock_, builds an event tagged with its reader and posts it. A data event
 * shares its WaitingText with lastText_, so a later PostData from the same reader can append to
 * that text instead of posting again. customEvent runs on the owner thread: under the same lock it
 * marks the text taken, then calls the matching handler, skipping any handler left empty.
 */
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

}  // namespace

struct StanzerEventWindow::WaitingText {
  WaitingText(Reader reader, std::u16string text) : reader(reader), text(std::move(text)) {}
  Reader reader;
  std::u16string text;
  bool taken = false;  // handed to the handler; later data needs an event of its own
};

namespace {

class DataEvent : public ReaderEvent {
 public:
  DataEvent(StanzerEventWindow::Reader reader, std::shared_ptr<StanzerEventWindow::WaitingText> text)
      : ReaderEvent(StanzerEventWindow::kData, reader), text(std::move(text)) {}
  std::shared_ptr<StanzerEventWindow::WaitingText> text;
};

class ErrorEvent : public ReaderEvent {
 public:
  ErrorEvent(StanzerEventWindow::Reader reader, JCStatus status, std::string reason)
      : ReaderEvent(StanzerEventWindow::kError, reader), status(status), reason(std::move(reason)) {}
  JCStatus status;
  std::string reason;
};

}  // namespace

void StanzerEventWindow::Post(QEvent* event, std::shared_ptr<WaitingText> text) {
  // Every post replaces lastText_, and a post that is not data clears it. Data that follows a
  // connected, disconnected or error event therefore always gets an event of its own, and the
  // order is kept.
  lastText_ = std::move(text);
  QCoreApplication::postEvent(this, event);
}

void StanzerEventWindow::PostConnected(Reader reader, std::u16string streamID) {
  std::lock_guard guard(lock_);
  Post(new TextEvent(kConnected, reader, std::move(streamID)));
}
void StanzerEventWindow::PostDisconnected(Reader reader) {
  std::lock_guard guard(lock_);
  Post(new ReaderEvent(kDisconnected, reader));
}
void StanzerEventWindow::PostData(Reader reader, std::u16string text) {
  std::lock_guard guard(lock_);
  // Text fed in by hand keeps its pieces: a script may open a new stream in a piece of its own.
  if (reader != 0 && lastText_ && !lastText_->taken && lastText_->reader == reader) {
    // Example: reader 3 posts "<a/>" and then "<b/>" before the owner thread handles the first
    // event. The second text is appended here, and one data event delivers "<a/><b/>".
    lastText_->text.append(text);
    return;
  }
  auto waiting = std::make_shared<WaitingText>(reader, std::move(text));
  Post(new DataEvent(reader, waiting), waiting);
}
void StanzerEventWindow::PostError(Reader reader, JCStatus status, std::string reason) {
  std::lock_guard guard(lock_);
  Post(new ErrorEvent(reader, status, std::move(reason)));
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
        auto* e = static_cast<DataEvent*>(event);
        std::u16string text;
        {
          std::lock_guard guard(lock_);
          // Marking the text taken and moving it out happen under lock_. A racing PostData
          // therefore either joins before the move or posts a new event, and no text falls between
          // them.
          e->text->taken = true;
          text = std::move(e->text->text);
        }
        // The handler runs outside lock_, so it can post again without blocking on the
        // non-recursive mutex.
        if (handlers_.data) handlers_.data(e->reader, text);
        break;
      }
      case kError: {
        auto* e = static_cast<ErrorEvent*>(event);
        if (handlers_.error) handlers_.error(e->reader, e->status, e->reason);
        break;
      }
      default:
        // Event types not listed go to QObject's default handling.
        QObject::customEvent(event);
    }
  } catch (const std::exception& e) {
    qWarning("Stanzer: %s", e.what());
  }
}

}  // namespace stanzer
