// The "Headlines" window's behaviour: every stored headline, newest first, unread ones bold;
// a headline selected for a second is marked read; a double click opens its link when the
// link is one the desktop may open.
#pragma once

#include "history/HistoryRecord.h"
#include "historywindows/HistoryViews.h"

#include <chrono>
#include <memory>
#include <vector>

namespace kestrum {

class EventStore;
class Timer;
class TimerFactory;

class HeadlinesController {
 public:
  static constexpr std::chrono::milliseconds kMarkReadDelay{1000};

  // The store, view and timer factory outlive the controller.
  HeadlinesController(EventStore& store, HeadlinesView& view, TimerFactory& timers);
  ~HeadlinesController();

  // Reads the headlines again and lists them; nothing is selected afterwards.
  void Refresh();
  // The selected row (-1 for none): shows its body and restarts the mark-read timer.
  void Select(int row);
  // A double click: opens the row's link when it may be opened. Returns whether it did.
  bool Activate(int row);

  const std::vector<HistoryRecord>& Records() const { return records_; }

 private:
  void MarkSelectedRead();
  const HistoryRecord* At(int row) const;

  EventStore& store_;
  HeadlinesView& view_;
  std::unique_ptr<Timer> markReadTimer_;
  std::vector<HistoryRecord> records_;
  int selected_ = -1;
};

}  // namespace kestrum
