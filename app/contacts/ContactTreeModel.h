// The tree of contact-list rows as a Qt model. It owns the rows; every change of shape goes
// through it so the view hears of it.
#pragma once

#include <QAbstractItemModel>

#include <memory>

#include "contacts/ContactNode.h"

namespace kestrum {

class ContactTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit ContactTreeModel(QObject* parent = nullptr);

  TContactNodeData* Root() { return &root_; }
  const TContactNodeData* Root() const { return &root_; }
  TContactNodeData* NodeAt(const QModelIndex& index) const;
  QModelIndex IndexOf(const TContactNodeData* node) const;  // invalid for the root

  TContactNodeData* Insert(TContactNodeData* parent, int position, std::unique_ptr<TContactNodeData> node);
  TContactNodeData* Append(TContactNodeData* parent, std::unique_ptr<TContactNodeData> node);
  // Places the node at the position among the new parent's children as they are before the move.
  void Move(TContactNodeData* node, TContactNodeData* newParent, int position);
  void Remove(TContactNodeData* node);
  void Clear();
  void Changed(const TContactNodeData* node);

  // Tooltips are given only while hints are on.
  void SetHintsEnabled(bool on) { hints_ = on; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  static QString DisplayText(const TContactNodeData& node);
  static QString Description(const TContactNodeData& node);
  static QString ToolTip(const TContactNodeData& node);

 private:
  static void Renumber(TContactNodeData* parent, int from);

  TContactNodeData root_;
  bool hints_ = true;
};

}  // namespace kestrum
