#include "historywindows/HistoryRowDelegate.h"

namespace kestrum {

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (index.column() == wrappedColumn_) size.rheight() += kRowGap;
  return size;
}

void HistoryRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() == wrappedColumn_) {
    option->features |= QStyleOptionViewItem::WrapText;
  } else {
    option->features &= ~QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
  }
}

}  // namespace kestrum
