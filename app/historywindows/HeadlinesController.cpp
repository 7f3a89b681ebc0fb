/*
 * Drives the "Headlines" window from the event store. Refresh copies the headlines into records_
 * and gives the view one formatted row each. Select shows a row's body and starts a one-shot
 * timer, whose timeout marks that row read in the store and then in the view. Row numbers index
 * records_, so they hold only until the next Refresh. Activate opens a row's link only when
 * OpenableLink accepts it.
 */
#include "historywindows/HeadlinesController.h"

#include "core/TimerFactory.h"
#include "history/EventStore.h"
#include "historywindows/HistoryFormat.h"

namespace kestrum {

HeadlinesController::HeadlinesController(EventStore& store, HeadlinesView& view, TimerFactory& timers)
    : store_(store), view_(view), markReadTimer_(timers.CreateTimer()) {
  markReadTimer_->SetSingleShot(true);
  markReadTimer_->onTimeout = [this] { MarkSelectedRead(); };
}

// The callback captures this; clearing it keeps a late timeout from calling into a destroyed
// controller.
HeadlinesController::~HeadlinesController() { markReadTimer_->onTimeout = nullptr; }

void HeadlinesController::Refresh() {
  // Stopped before records_ is replaced, since a pending timeout would mark whatever record now
  // sits at the old selected_ index.
  markReadTimer_->Stop();
  selected_ = -1;
  records_ = store_.Headlines();
  std::vector<HeadlineRow> rows;
  rows.reserve(records_.size());
  for (const HistoryRecord& record : records_)
    rows.push_back({history::FormatTime(record.timeStamp), record.text, record.read});
  view_.ShowRows(rows);
  view_.ShowBody({});
}

const HistoryRecord* HeadlinesController::At(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) return nullptr;
  return &records_[static_cast<std::size_t>(row)];
}

void HeadlinesController::Select(int row) {
  const HistoryRecord* record = At(row);
  selected_ = record ? row : -1;
  view_.ShowBody(record ? history::NormaliseLineBreaks(record->field1) : QString());
  if (record)
    markReadTimer_->Start(kMarkReadDelay);
  else
    markReadTimer_->Stop();
}

void HeadlinesController::MarkSelectedRead() {
  if (selected_ < 0) return;
  // selected_ is set only from a row At() accepted, and Refresh resets it, so it indexes records_.
  HistoryRecord& record = records_[static_cast<std::size_t>(selected_)];
  if (record.read) return;
  // Shown as read only when the store took it, so the list never claims what the next
  // opening of the window would contradict.
  if (!store_.MarkRead(record.rowId)) return;
  record.read = true;
  view_.ShowRowRead(selected_);
}

bool HeadlinesController::Activate(int row) {
  const HistoryRecord* record = At(row);
  if (!record) return false;
  const QUrl link = history::OpenableLink(record->field2);
  if (link.isEmpty()) return false;
  view_.OpenLink(link);
  return true;
}

}  // namespace kestrum
