// The "Event History" window's behaviour: the newest records of the store (all, or one
// contact's), never the program's own error records, and a "History Item" window per record
// the user opens.
#pragma once

#include "history/HistoryRecord.h"
#include "historywindows/HistoryViews.h"

#include <QFont>
#include <QString>

#include <vector>

namespace kestrum {

class EventStore;
class TLocalForm;
class WindowFactory;

class EventHistoryController {
 public:
  static constexpr const char* kItemFormName = "THistoryItemForm";

  // The store, view and factory outlive the controller. messageFont: the setting `defMsgFont`,
  // used by the "History Item" window.
  EventHistoryController(EventStore& store, EventHistoryView& view, WindowFactory& windows, QFont messageFont);

  // Lists the records: every contact's when jid is empty, else that bare JID's, titled with
  // the contact's display name.
  void Show(const QString& jid = {}, const QString& displayName = {});

  // Opens a "History Item" window for the row (a top-level window of its own, deleted when
  // closed). Returns it, or null for a row that is not listed or when the factory makes no
  // such window.
  TLocalForm* OpenItem(int row);

  const std::vector<HistoryRecord>& Records() const { return records_; }

  static QString ItemCaption(const HistoryRecord& record);

 private:
  EventStore& store_;
  EventHistoryView& view_;
  WindowFactory& windows_;
  QFont messageFont_;
  std::vector<HistoryRecord> records_;
};

}  // namespace kestrum
