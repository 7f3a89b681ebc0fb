// A contact list with fake timers and helpers to add roster items by address.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "contacts/ContactTreeModel.h"
#include "contacts/TContactListEx.h"
#include "support/FakeTimerFactory.h"

namespace kestrum::test {

class ContactListTest : public testing::Test {
 protected:
  ContactListTest() : list_(timers_) {}

  std::shared_ptr<ContactItemValue> Add(const QString& group, const QString& jid, const QString& name = {});
  TContactNodeData* Group(bool online, const QString& name) const;
  // Addresses of a group's rows in order.
  QStringList Rows(const TContactNodeData* group) const;
  bool Hidden(const TContactNodeData* node) const;

  FakeTimerFactory timers_;
  TContactListEx list_;
};

}  // namespace kestrum::test
