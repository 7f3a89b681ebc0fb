// Reads posted while the owner thread is busy reach it in one event, in the order they were
// posted among the connection's other events.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <thread>
#include <vector>

#include "EventWindow.h"
#include "kapi/Utf.h"

namespace enginetest {
namespace {

using Reader = stanzer::StanzerEventWindow::Reader;

// Every event the window hands on, as one line each.
class EventLog {
 public:
  stanzer::StanzerEventWindow::Handlers Handlers() {
    return {
        [this](Reader r, const std::u16string& id) { Add(r, "connected " + kapi::Utf16ToUtf8(id)); },
        [this](Reader r) { Add(r, "disconnected"); },
        [this](Reader r, const std::u16string& text) { Add(r, "data " + kapi::Utf16ToUtf8(text)); },
        [this](Reader r, JCStatus, const std::string& reason) { Add(r, "error " + reason); },
    };
  }
  std::vector<std::string> lines;

 private:
  void Add(Reader reader, const std::string& what) { lines.push_back(std::to_string(reader) + " " + what); }
};

TEST(StanzerEventWindow, WaitingReadsOfOneReaderJoinUntilAnotherEventComesBetween) {
  EventLog log;
  stanzer::StanzerEventWindow window(log.Handlers());
  // Posted from another thread, as the reader does, while this thread handles nothing.
  std::thread([&] {
    window.PostData(1, u"<a/>");
    window.PostData(1, u"<b/>");
    window.PostConnected(1, u"id");
    window.PostData(1, u"<c/>");
    window.PostData(1, u"<d/>");
    window.PostData(2, u"<e/>");
    window.PostData(1, u"<f/>");
    window.PostError(1, jcsCommError, "gone");
    window.PostData(1, u"<g/>");
  }).join();
  QCoreApplication::sendPostedEvents(&window);
  const std::vector<std::string> expected = {"1 data <a/><b/>", "1 connected id", "1 data <c/><d/>", "2 data <e/>",
                                             "1 data <f/>",     "1 error gone",   "1 data <g/>"};
  EXPECT_EQ(log.lines, expected);

  // Once handed on, an event takes no more: the next read comes in an event of its own.
  log.lines.clear();
  window.PostData(1, u"<h/>");
  QCoreApplication::sendPostedEvents(&window);
  window.PostData(1, u"<i/>");
  window.PostData(1, u"<j/>");
  QCoreApplication::sendPostedEvents(&window);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"1 data <h/>", "1 data <i/><j/>"}));

  // Text fed in by hand arrives piece by piece, as it was given.
  log.lines.clear();
  window.PostData(0, u"<stream:stream>");
  window.PostData(0, u"<k/>");
  QCoreApplication::sendPostedEvents(&window);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 data <stream:stream>", "0 data <k/>"}));
}

}  // namespace
}  // namespace enginetest
