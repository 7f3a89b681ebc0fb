// One row of the event store's HistoryEx table.
#pragma once

#include "kapi/Types.h"

#include <QString>

#include <cstdint>

namespace kestrum {

struct HistoryRecord {
  std::int64_t rowId = 0;
  QString typeId;
  DATE timeStamp = 0;
  std::int32_t direction = 0;  // KAPIHistoryEventDir: 0 incoming, 1 outgoing
  QString jid;
  QString name;
  QString text;
  QString field1;
  QString field2;
  bool read = false;
};

}  // namespace kestrum
