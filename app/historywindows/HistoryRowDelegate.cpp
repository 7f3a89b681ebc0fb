#include "historywindows/HistoryRowDelegate.h"

namespace kestrum {

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (index.column() == wrappedColumn_) size.rheight() += kRowGap;
  return size;
}

void HistoryRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // A tall wrapped row reads from its first line: every cell starts at the top.
  option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
  option->decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
  // Whole rows are selected; a focus frame round one narrow cell only looks like a stray line.
  option->state &= ~QStyle::State_HasFocus;
  if (index.column() == wrappedColumn_) {
    option->features |= QStyleOptionViewItem::WrapText;
  } else {
    option->features &= ~QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
  }
}

}  // namespace kestrum
