/*
 * Draws and sizes contact list rows of five kinds, using the TContactNodeData pointer each model
 * index carries. PaintRow draws the shared selection background and then hands off to a painter
 * for the row's kind. Colours and the online/offline split come from options_, and contact icons
 * come from icons_ through a lazy pixmap cache. Inline renaming is allowed for group and contact
 * rows only. The delegate itself never changes the model: it emits editorOpened, editorReleased
 * and renameRequested so the owner can act.
 */
#include "contacts/ContactListDelegate.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "contacts/TCLEdit.h"
#include "looks/IconSetManager.h"

namespace kestrum {

namespace {

const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kShadowDark(0x8C, 0x8C, 0x8C);
const QColor kShadowLight(0xBD, 0xBD, 0xBD);
const QColor kBarOutline(0xA6, 0xCA, 0xF0);
constexpr int kRowTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

// The model must put a TContactNodeData pointer, or null, in each index's internal pointer.
TContactNodeData* NodeOf(const QModelIndex& index) { return static_cast<TContactNodeData*>(index.internalPointer()); }

}  // namespace

ContactListDelegate::ContactListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ContactListDelegate::SetIcons(const TIconSetManager* icons) {
  icons_ = icons;
  // Cached pixmaps belong to the old icon set's indices, so they are dropped.
  pixmaps_.clear();
}

int ContactListDelegate::ContactIcon(const TContactNodeData& node) {
  // A blanked contact shows no icon. Otherwise a pending event's image replaces the status image.
  if (node.blanked) return -1;
  return node.eventImageIndex != -1 ? node.eventImageIndex : node.imageIndex;
}

void ContactListDelegate::PaintIcon(QPainter* p, QPoint at, int index) const {
  // Indices outside the list (the "none" index among them) draw nothing.
  if (icons_ == nullptr || index < 0 || index >= icons_->ImageCount()) return;
  auto it = pixmaps_.find(index);
  // Each image is converted once on first use. A null conversion result stays cached and is just
  // skipped.
  if (it == pixmaps_.end()) it = pixmaps_.insert(index, QPixmap::fromImage(icons_->ImageAt(index)));
  if (!it->isNull()) p->drawPixmap(at, *it);
}

void ContactListDelegate::PaintHeader(QPainter* p, const QRect& r, const TContactNodeData& node,
                                      const QFont& font) const {
  p->fillRect(r, background_);
  const int w = r.width();
  const QRect rule(r.left(), r.top() + 10, w, 2);
  if (w > 0) {
    // Background into blue over the first 50 pixels, blue, and back over the last 50.
    const double edge = std::min(0.5, 50.0 / w);
    QLinearGradient blend(r.left(), 0, r.left() + w, 0);
    blend.setColorAt(0, background_);
    blend.setColorAt(edge, kBlue);
    blend.setColorAt(1 - edge, kBlue);
    blend.setColorAt(1, background_);
    p->fillRect(rule, blend);
  }
  QFont regular = font;
  regular.setBold(false);
  p->setFont(regular);
  // The padding spaces and the background fill of box cut a gap in the rule around the centred
  // caption. A caption wider than the row starts left of r.
  const QString caption = QLatin1Char(' ') + node.caption + QLatin1Char(' ');
  const QFontMetrics metrics(regular);
  const int textWidth = metrics.horizontalAdvance(caption);
  const QRect box(r.left() + (w - textWidth) / 2, r.top() + 4, textWidth, metrics.height());
  p->fillRect(box, background_);
  p->setPen(Qt::black);
  p->drawText(box, kRowTextFlags, caption);
}

void ContactListDelegate::PaintGroup(QPainter* p, const QRect& r, const TContactNodeData& node, bool selected,
                                     const QFont& font) const {
  QColor text;
  // Selected rows use white. Otherwise a group uses the online colour when it is online or when
  // the split is turned off.
  if (selected)
    text = Qt::white;
  else if (node.online || !options_.seperateOnlineOffline)
    text = options_.onlineGroupColor;
  else
    text = options_.offlineGroupColor;
  QFont bold = font;
  bold.setBold(true);
  p->setFont(bold);
  p->setPen(text);
  // The 20 px indent leaves room for the triangle.
  p->drawText(r.adjusted(20, 2, 0, 0), kRowTextFlags, node.caption);

  const QPoint o = r.topLeft() + QPoint(2, 0);
  QPolygon triangle;
  QLine edge;
  // An expanded group gets a triangle pointing down and a collapsed one a triangle pointing right.
  // The two shadow lines are drawn below the lower slanted edge.
  if (node.expanded) {
    triangle << o + QPoint(4, 6) << o + QPoint(14, 6) << o + QPoint(9, 11);
    edge = QLine(o + QPoint(14, 6), o + QPoint(9, 11));
  } else {
    triangle << o + QPoint(8, 4) << o + QPoint(8, 14) << o + QPoint(13, 9);
    edge = QLine(o + QPoint(13, 9), o + QPoint(8, 14));
  }
  p->setPen(Qt::black);
  p->setBrush(text);
  p->drawPolygon(triangle);
  p->setBrush(Qt::NoBrush);
  p->setPen(kShadowDark);
  p->drawLine(edge.translated(0, 1));
  p->setPen(kShadowLight);
  p->drawLine(edge.translated(0, 2));
}

void ContactListDelegate::PaintContact(QPainter* p, const QRect& r, const TContactNodeData& node, bool selected) const {
  const QColor text =
      selected ? QColor(Qt::white) : (node.online ? options_.onlineContactColor : options_.offlineContactColor);
  p->setPen(text);
  // A row with no item draws an empty name but still draws its icon.
  p->drawText(r.adjusted(25, 2, 0, 0), kRowTextFlags, node.item ? node.item->Name() : QString());
  PaintIcon(p, r.topLeft() + QPoint(5, 1), ContactIcon(node));
}

void ContactListDelegate::PaintTransfer(QPainter* p, const QRect& r, const TContactNodeData& node,
                                        bool selected) const {
  // Layout: a 2 px margin, 30 px of blank space, a 30 px percent label, then the bar in whatever
  // width is left.
  QRect box = r.adjusted(2, 2, -2, -2);
  box.setLeft(box.left() + 30);
  p->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
  p->drawText(QRect(box.topLeft(), QSize(30, box.height())), kRowTextFlags, QStringLiteral("%1%").arg(node.percent));
  box.setLeft(box.left() + 30);
  // The bar needs at least 3 px each way so that a 1 px outline can surround a non-empty inner
  // area.
  if (box.width() < 3 || box.height() < 3) return;
  p->fillRect(box, kBarOutline);
  const QRect inner = box.adjusted(1, 1, -1, -1);
  p->fillRect(inner, Qt::white);
  const int percent = std::clamp(node.percent, 0, 100);
  // The percent is clamped, so values outside 0..100 fill nothing or the whole bar. For example,
  // an inner width of 100 at 37% fills 37 px.
  const int filled = static_cast<int>(std::lround(inner.width() * percent / 100.0));
  if (filled > 0) p->fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), node.barColor);
}

void ContactListDelegate::PaintRow(QPainter* p, const QRect& r, const TContactNodeData& node, bool selected,
                                   const QFont& font, const QColor& highlight) const {
  // Saving and restoring the painter keeps one row's pen, brush and font from reaching the next
  // row.
  p->save();
  p->setFont(font);
  // Header rows never show a selection, not even as a drop target.
  if (selected && node.kind != NodeKind::Header) {
    p->fillRect(r, highlight);
    p->setPen(QPen(Qt::white, 1, Qt::DotLine));
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
  switch (node.kind) {
    case NodeKind::Header:
      PaintHeader(p, r, node, font);
      break;
    case NodeKind::Group:
      PaintGroup(p, r, node, selected, font);
      break;
    case NodeKind::Info:
      p->setPen(kBlue);
      p->drawText(r.adjusted(5, 2, 0, 0), kRowTextFlags, node.caption);
      break;
    case NodeKind::Contact:
      PaintContact(p, r, node, selected);
      break;
    case NodeKind::Transfer:
      PaintTransfer(p, r, node, selected);
      break;
  }
  p->restore();
}

void ContactListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const TContactNodeData* node = NodeOf(index);
  if (node == nullptr) return;
  // A row under a drag is drawn exactly like a selected row.
  const bool selected = (option.state & QStyle::State_Selected) || (isDropTarget && isDropTarget(node));
  PaintRow(painter, option.rect, *node, selected, option.font, option.palette.color(QPalette::Highlight));
}

QSize ContactListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const TContactNodeData* node = NodeOf(index);
  const QFontMetrics metrics(option.font);
  // Rows are at least 18 px high. For example, a font 13 px high gives 18 and one 16 px high gives
  // 20.
  const int height = std::max(18, metrics.height() + 4);
  const QString text = node != nullptr && node->kind == NodeKind::Contact && node->item ? node->item->Name()
                       : node != nullptr                                                ? node->caption
                                                                                        : QString();
  // The extra 30 px covers the icon or triangle area to the left of the text.
  return {metrics.horizontalAdvance(text) + 30, height};
}

QWidget* ContactListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  TContactNodeData* node = NodeOf(index);
  // Returning null here means header, info and transfer rows cannot be edited.
  if (node == nullptr || (node->kind != NodeKind::Group && node->kind != NodeKind::Contact)) return nullptr;
  auto* edit = new TCLEdit(parent);
  emit editorOpened(edit, node);
  return edit;
}

void ContactListDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // Emitted before the base class deletes the editor, so the owner can still reach it.
  emit editorReleased(editor);
  QStyledItemDelegate::destroyEditor(editor, index);
}

void ContactListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* edit = static_cast<TCLEdit*>(editor);
  const TContactNodeData* node = NodeOf(index);
  // This relies on createEditor having refused null nodes. Contacts start from the roster name and
  // groups from their caption.
  edit->setText(node->kind == NodeKind::Contact && node->item ? node->item->Name() : node->caption);
  // Clearing the flag means a box closed without typing does not request a rename.
  edit->setModified(false);
  edit->selectAll();
}

void ContactListDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  // The owner renames the roster item or the group; the row follows when it does.
  // A box being destroyed is a plain widget by now; the list reports its kept text instead.
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (edit != nullptr && edit->isModified()) emit renameRequested(NodeOf(index), edit->text());
}

void ContactListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
  QRect r = option.rect;
  const QWidget* area = editor->parentWidget();
  const int limit = area != nullptr ? area->width() : r.width();
  editor->setLayoutDirection(option.direction);
  // The box is at least 30 px wide. In right-to-left layouts it grows leftward so its right edge
  // stays put, and then it is capped to the parent's width.
  if (r.width() < 30) {
    if (option.direction == Qt::RightToLeft)
      r.setLeft(r.right() - 29);
    else
      r.setWidth(30);
  }
  if (r.width() > limit) r.setWidth(limit);
  editor->setGeometry(r);
}

bool ContactListDelegate::eventFilter(QObject* object, QEvent* event) {
  // Tab would end editing and move on; here it is neither typed nor acted on.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning true swallows both Tab and Backtab before the base filter can treat them as the
    // end of editing.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace kestrum
