/*
 * Helpers the contact-list tests share: add a roster item, find a group under the online or
 * offline header, list a group's rows by address, and ask the view whether a row is hidden.
 */
#include "ContactListFixture.h"

namespace kestrum::test {

std::shared_ptr<ContactItemValue> ContactListTest::Add(const QString& group, const QString& jid, const QString& name) {
  auto item = std::make_shared<ContactItemValue>(jid, name.isEmpty() ? jid.section(QLatin1Char('@'), 0, 0) : name);
  list_.AddContact(group, item);
  return item;
}

TContactNodeData* ContactListTest::Group(bool online, const QString& name) const {
  TContactNodeData* header = online ? list_.OnlineHeader() : list_.OfflineHeader();
  TContactNodeData* node = list_.FindChild(header, name);
  // Gives null both when nothing has that name and when the child found is not a group row.
  return node != nullptr && node->kind == NodeKind::Group ? node : nullptr;
}

QStringList ContactListTest::Rows(const TContactNodeData* group) const {
  QStringList rows;
  if (group == nullptr) return rows;
  for (auto& child : group->children) rows << (child->item ? child->item->Jid() : child->caption);
  return rows;
}

bool ContactListTest::Hidden(const TContactNodeData* node) const {
  // Asks the view, not the row's flag: what the user sees is what counts.
  const QModelIndex index = list_.IndexOf(node);
  return list_.isRowHidden(index.row(), index.parent());
}

}  // namespace kestrum::test
