/*
 * Lists event history records in the view and opens one record in its own window. Show keeps the
 * records it listed in records_, so a row index passed to OpenItem refers to the record shown at
 * that position until Show runs again.
 */
#include "historywindows/EventHistoryController.h"

#include "core/Localization.h"
#include "history/EventStore.h"
#include "historywindows/HistoryFormat.h"
#include "widgets/TLocalForm.h"
#include "widgets/WindowFactory.h"

namespace kestrum {

EventHistoryController::EventHistoryController(EventStore& store, EventHistoryView& view, WindowFactory& windows,
                                               QFont messageFont)
    : store_(store), view_(view), windows_(windows), messageFont_(std::move(messageFont)) {}

void EventHistoryController::Show(const QString& jid, const QString& displayName) {
  view_.SetCaption(jid.isEmpty() ? LocalizedText(QStringLiteral("SEventHistory"))
                                 : LocalizedFormat(QStringLiteral("SEventHistoryOf"), {displayName}));
  // An empty jid lists the newest records of every contact.
  records_ = store_.History(jid);
  std::vector<HistoryRow> rows;
  rows.reserve(records_.size());
  for (const HistoryRecord& record : records_)
    rows.push_back(
        {record.typeId, history::FormatTime(record.timeStamp), record.direction == 1, record.name, record.text});
  view_.ShowRows(rows);
}

TLocalForm* EventHistoryController::OpenItem(int row) {
  // Returns nullptr for a row outside the listed records.
  if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) return nullptr;
  const HistoryRecord& record = records_[static_cast<std::size_t>(row)];
  // Called from a double click: a missing window is no reason to raise into the event loop.
  if (!windows_.Knows(QString::fromLatin1(kItemFormName))) return nullptr;
  TLocalForm* window = windows_.Create(QString::fromLatin1(kItemFormName));
  // The window made by name must also be a HistoryItemView; otherwise it is deleted and nothing
  // opens.
  auto* item = dynamic_cast<HistoryItemView*>(window);
  if (!item) {
    delete window;
    return nullptr;
  }
  // The window deletes itself when closed, so the returned pointer is usable only while the window
  // stays open.
  window->setAttribute(Qt::WA_DeleteOnClose);
  item->ShowItem(ItemCaption(record), record.text, messageFont_);
  window->show();
  return window;
}

QString EventHistoryController::ItemCaption(const HistoryRecord& record) {
  return LocalizedFormat(QStringLiteral("SHistoryItemCaption"), {record.name, history::FormatTime(record.timeStamp)});
}

}  // namespace kestrum
