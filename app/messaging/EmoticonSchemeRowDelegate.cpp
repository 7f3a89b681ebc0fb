/*
 * Paints each scheme row by hand instead of using the style's item look. Gives the list a row size
 * that fits either the pictures or the font, whichever is taller.
 */
#include "messaging/EmoticonSchemeRowDelegate.h"

#include <QImage>
#include <QPainter>

namespace kestrum {

namespace {
constexpr int kRowHeight = 32;  // room for 26-pixel pictures with the margins
}

void EmoticonSchemeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  painter->save();
  const QRect row = option.rect;
  painter->fillRect(row, Qt::white);
  // An item without pictures under kPicturesRole yields an empty list, and the row then shows only
  // the name.
  const auto pictures = index.data(kPicturesRole).value<QList<QImage>>();
  for (qsizetype i = 0; i < pictures.size() && i < kPictures; ++i) {
    const QImage& picture = pictures[i];
    if (picture.isNull()) continue;  // a missing picture paints nothing
    // Picture i starts at left + 3 + 35·i, so picture 2 starts at left + 73. Its width is capped
    // at 32 and its height at the row height less 6. The source rectangle has the same size, so a
    // large picture is cropped to its top-left corner, not scaled.
    const QRect place(row.left() + kMargin + static_cast<int>(i) * kPictureStep, row.top() + kMargin,
                      std::min(picture.width(), kPictureStep - kMargin),
                      std::min(picture.height(), row.height() - 2 * kMargin));
    painter->drawImage(place, picture, QRect(QPoint(0, 0), place.size()));
  }
  painter->setPen(Qt::black);
  painter->setFont(option.font);
  // The width never drops below zero, and a name too wide for the space is elided on the right.
  const QRect nameRect(row.left() + kNameLeft, row.top(), std::max(0, row.width() - kNameLeft - kMargin), row.height());
  // The name is plain text from a scheme file.
  painter->drawText(
      nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
  if (option.state & QStyle::State_Selected) {
    painter->setPen(option.palette.color(QPalette::Highlight));
    painter->setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the frame's right and bottom edges inside the row.
    painter->drawRect(row.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

QSize EmoticonSchemeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  (void)index;
  // Width is 143 plus sixteen widths of "M". Height is at least 32, and font height plus 6 when
  // that is more.
  return {kNameLeft + option.fontMetrics.horizontalAdvance(QStringLiteral("M")) * 16,
          std::max(kRowHeight, option.fontMetrics.height() + 2 * kMargin)};
}

}  // namespace kestrum
