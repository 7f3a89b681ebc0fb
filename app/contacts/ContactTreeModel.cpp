/*
 * Implements a one-column Qt tree model over TContactNodeData rows that it owns through root_ and
 * each node's children vector. Every index carries the raw node pointer as its internal pointer,
 * and each node's row field must equal its slot in its parent's vector; IndexOf builds indexes
 * from that field, and Renumber restores it after every insert, move and remove. Each change of
 * shape is wrapped in the matching begin/end call so attached views follow it, and Changed raises
 * dataChanged for edits made in place. data answers display, edit, accessibility and tooltip roles
 * through the static text helpers.
 */
#include "contacts/ContactTreeModel.h"

#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace kestrum {

// root_ never gets a valid index, so it stands for the invisible top level and its children are
// the top-level rows.
ContactTreeModel::ContactTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  root_.kind = NodeKind::Header;
  root_.expanded = true;
}

TContactNodeData* ContactTreeModel::NodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TContactNodeData*>(index.internalPointer()) : nullptr;
}

// createIndex takes node->row as it is, so the index is right only while Renumber has kept that
// field current.
QModelIndex ContactTreeModel::IndexOf(const TContactNodeData* node) const {
  if (node == nullptr || node == &root_) return {};
  return createIndex(node->row, 0, const_cast<TContactNodeData*>(node));
}

// Rewrites row for each child from `from` to the end; a negative start counts as 0. After erasing
// child 2 of five, the former children 3 and 4 become rows 2 and 3.
void ContactTreeModel::Renumber(TContactNodeData* parent, int from) {
  auto& kids = parent->children;
  for (int i = std::max(from, 0); i < static_cast<int>(kids.size()); ++i) kids[static_cast<size_t>(i)]->row = i;
}

TContactNodeData* ContactTreeModel::Insert(TContactNodeData* parent, int position,
                                           std::unique_ptr<TContactNodeData> node) {
  auto& kids = parent->children;
  // Out-of-range positions are clamped: -1 inserts at the front and 99 appends. beginInsertRows
  // must run before the vector changes.
  position = std::clamp(position, 0, static_cast<int>(kids.size()));
  beginInsertRows(IndexOf(parent), position, position);
  node->parent = parent;
  TContactNodeData* raw = node.get();
  kids.insert(kids.begin() + position, std::move(node));
  // Every sibling after the insertion point moved down one slot.
  Renumber(parent, position);
  endInsertRows();
  return raw;
}

TContactNodeData* ContactTreeModel::Append(TContactNodeData* parent, std::unique_ptr<TContactNodeData> node) {
  return Insert(parent, static_cast<int>(parent->children.size()), std::move(node));
}

void ContactTreeModel::Move(TContactNodeData* node, TContactNodeData* newParent, int position) {
  TContactNodeData* oldParent = node->parent;
  const int from = node->row;
  // position counts slots among newParent's children as they are before the move.
  position = std::clamp(position, 0, static_cast<int>(newParent->children.size()));
  // Moving to its own slot or to the one just after it would leave the node where it is; Qt's
  // beginMoveRows refuses both, so they return early.
  if (oldParent == newParent && (position == from || position == from + 1)) return;
  if (!beginMoveRows(IndexOf(oldParent), from, from, IndexOf(newParent), position)) return;
  std::unique_ptr<TContactNodeData> owned = std::move(oldParent->children[static_cast<size_t>(from)]);
  oldParent->children.erase(oldParent->children.begin() + from);
  // Erasing shifted later siblings up, so a same-parent target after the old slot drops by one.
  // Moving row 1 to position 4 of five inserts at 3 once four remain.
  if (oldParent == newParent && position > from) --position;
  owned->parent = newParent;
  newParent->children.insert(newParent->children.begin() + position, std::move(owned));
  // Renumbering starts at the lower of the vacated slot and the insertion point, because both
  // spans shifted.
  Renumber(oldParent, std::min(from, oldParent == newParent ? position : from));
  if (oldParent != newParent) Renumber(newParent, position);
  endMoveRows();
}

void ContactTreeModel::Remove(TContactNodeData* node) {
  TContactNodeData* parent = node->parent;
  const int row = node->row;
  beginRemoveRows(IndexOf(parent), row, row);
  // Erasing the unique_ptr destroys the node and its whole subtree; callers must drop every
  // pointer into it first.
  parent->children.erase(parent->children.begin() + row);
  Renumber(parent, row);
  endRemoveRows();
}

void ContactTreeModel::Clear() {
  beginResetModel();
  // Destroys every row; root_ itself stays.
  root_.children.clear();
  endResetModel();
}

void ContactTreeModel::Changed(const TContactNodeData* node) {
  const QModelIndex index = IndexOf(node);
  if (index.isValid()) emit dataChanged(index, index);
}

QModelIndex ContactTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TContactNodeData* p = parent.isValid() ? NodeAt(parent) : &root_;
  // Only column 0 exists; an invalid parent means the root.
  if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size())) return {};
  return createIndex(row, 0, p->children[static_cast<size_t>(row)].get());
}

QModelIndex ContactTreeModel::parent(const QModelIndex& child) const {
  const TContactNodeData* node = NodeAt(child);
  return node == nullptr ? QModelIndex() : IndexOf(node->parent);
}

int ContactTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column-0 items have children.
  if (parent.isValid() && parent.column() != 0) return 0;
  const TContactNodeData* p = parent.isValid() ? NodeAt(parent) : &root_;
  return static_cast<int>(p->children.size());
}

int ContactTreeModel::columnCount(const QModelIndex&) const { return 1; }

QString ContactTreeModel::DisplayText(const TContactNodeData& node) {
  switch (node.kind) {
    case NodeKind::Contact:
      return node.item ? node.item->Name() : QString();
    case NodeKind::Transfer:
      // A transfer row shows only its percentage, for example "42%".
      return QStringLiteral("%1%").arg(node.percent);
    default:
      return node.caption;
  }
}

QString ContactTreeModel::Description(const TContactNodeData& node) {
  switch (node.kind) {
    case NodeKind::Contact: {
      // Builds text such as "Online: away, event waiting" for screen readers.
      QString text = node.online ? QStringLiteral("Online") : QStringLiteral("Offline");
      if (node.item && !node.item->StatusText().isEmpty()) text += QStringLiteral(": ") + node.item->StatusText();
      if (node.eventImageIndex >= 0) text += QStringLiteral(", event waiting");
      return text;
    }
    case NodeKind::Group:
      return QStringLiteral("Group, %1 contacts, %2")
          .arg(node.children.size())
          .arg(node.expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    case NodeKind::Transfer:
      return QStringLiteral("Transfer %1% done").arg(node.percent);
    case NodeKind::Header:
      return QStringLiteral("Header");
    case NodeKind::Info:
      return {};
  }
  // Covers values outside the listed enumerators.
  return {};
}

QString ContactTreeModel::ToolTip(const TContactNodeData& node) {
  if (node.kind != NodeKind::Contact || !node.item) return {};
  const ContactItem& item = *node.item;
  // The third tooltip line shows the error text when there is one, else the status text.
  const QString third = item.ErrorText().isEmpty() ? item.StatusText() : item.ErrorText();
  const QString text = item.Name() + QLatin1Char('\n') + item.Jid() + QLatin1Char('\n') + third +
                       QStringLiteral("\nSubscription: ") + item.Subscription();
  // Every part comes from the peer: escaped, so nothing in it is read as markup.
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QVariant ContactTreeModel::data(const QModelIndex& index, int role) const {
  const TContactNodeData* node = NodeAt(index);
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return DisplayText(*node);
    case Qt::EditRole:
      // Contacts edit the item's name; groups and other rows edit their caption.
      return node->kind == NodeKind::Contact ? DisplayText(*node) : node->caption;
    case Qt::AccessibleDescriptionRole:
      return Description(*node);
    case Qt::ToolTipRole:
      return hints_ ? QVariant(ToolTip(*node)) : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags ContactTreeModel::flags(const QModelIndex& index) const {
  const TContactNodeData* node = NodeAt(index);
  // The invalid index is the top level, which accepts drops.
  if (node == nullptr) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (node->kind == NodeKind::Group || node->kind == NodeKind::Contact) f |= Qt::ItemIsEditable;
  // Header and info rows can be neither dragged nor renamed.
  if (node->kind != NodeKind::Header && node->kind != NodeKind::Info) f |= Qt::ItemIsDragEnabled;
  return f;
}

}  // namespace kestrum
