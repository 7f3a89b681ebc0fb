// Paints the rows of the contact list and makes its rename box.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

#include "contacts/ContactListOptions.h"
#include "contacts/ContactNode.h"

namespace kestrum {

class TIconSetManager;

class ContactListDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ContactListDelegate(QObject* parent = nullptr);

  void SetOptions(const TContactListOptions& options) { options_ = options; }
  void SetIcons(const TIconSetManager* icons);
  void SetBackground(const QColor& color) { background_ = color; }
  // Tells whether a row is the target of an on-row drop, painted like a selected row.
  std::function<bool(const TContactNodeData*)> isDropTarget;

  // Paints one row into its rectangle; never throws.
  void PaintRow(QPainter* painter, const QRect& rect, const TContactNodeData& node, bool selected, const QFont& font,
                const QColor& highlight = QColor(0x30, 0x8C, 0xC6)) const;
  // The icon a contact row shows: none while blanked, else its event's, else its presence's.
  static int ContactIcon(const TContactNodeData& node);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

 signals:
  void renameRequested(kestrum::TContactNodeData* node, const QString& text) const;
  // A rename box was made for the row.
  void editorOpened(QWidget* editor, kestrum::TContactNodeData* node) const;
  // The view let the box go: editing ended, was cancelled, or its row went away.
  void editorReleased(QWidget* editor) const;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void PaintHeader(QPainter* p, const QRect& r, const TContactNodeData& node, const QFont& font) const;
  void PaintGroup(QPainter* p, const QRect& r, const TContactNodeData& node, bool selected, const QFont& font) const;
  void PaintContact(QPainter* p, const QRect& r, const TContactNodeData& node, bool selected) const;
  void PaintTransfer(QPainter* p, const QRect& r, const TContactNodeData& node, bool selected) const;
  void PaintIcon(QPainter* p, QPoint at, int index) const;

  TContactListOptions options_;
  const TIconSetManager* icons_ = nullptr;
  QColor background_ = Qt::white;
  mutable QHash<int, QPixmap> pixmaps_;
};

}  // namespace kestrum
