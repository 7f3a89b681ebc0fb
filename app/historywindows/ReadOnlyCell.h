// A cell of the history tables: selectable, never edited in place.
#pragma once

#include <QTableWidgetItem>

namespace kestrum {

inline QTableWidgetItem* ReadOnlyCell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace kestrum
