// Draws the cells of the "Event History" list: the text column wraps and its rows grow to the
// text's height plus a small gap; the other columns stay on one line, cut with an ellipsis.
#pragma once

#include <QStyledItemDelegate>

namespace kestrum {

class HistoryRowDelegate final : public QStyledItemDelegate {
 public:
  static constexpr int kRowGap = 5;

  HistoryRowDelegate(int wrappedColumn, QObject* parent) : QStyledItemDelegate(parent), wrappedColumn_(wrappedColumn) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  int wrappedColumn_;
};

}  // namespace kestrum
