// Paints a row of the "Emoticon Schemes" list: on white, the first four pictures of the scheme
// at 35-pixel steps from 3 pixels left and top, the name in black at 143 pixels; the selected
// row framed by one pixel in the highlight colour.
#pragma once

#include <QStyledItemDelegate>

namespace kestrum {

class EmoticonSchemeRowDelegate : public QStyledItemDelegate {
 public:
  // Item data: the scheme's name as Qt::DisplayRole, its first pictures (QList<QImage>) here.
  static constexpr int kPicturesRole = Qt::UserRole + 1;
  static constexpr int kPictures = 4;
  static constexpr int kPictureStep = 35;
  static constexpr int kMargin = 3;
  static constexpr int kNameLeft = 143;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kestrum
