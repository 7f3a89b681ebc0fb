// One row of the contact list and its place in the tree.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "contacts/ContactItem.h"

namespace kestrum {

class TContactListEx;

enum class NodeKind : std::uint8_t { Header = 0, Group = 1, Info = 2, Contact = 3, Transfer = 5 };

struct TContactNodeData {
  NodeKind kind = NodeKind::Info;
  QString caption;
  int imageIndex = -1;
  int eventImageIndex = -1;
  bool blanked = false;
  bool online = false;
  int percent = 0;
  QColor barColor;
  std::shared_ptr<ContactItem> item;  // contact rows only
  std::function<void(TContactListEx&)> onClick;

  // Place in the tree, kept by the model.
  TContactNodeData* parent = nullptr;
  std::vector<std::unique_ptr<TContactNodeData>> children;
  int row = 0;
  bool visible = true;
  bool expanded = false;
  bool blinking = false;
  QString bareKey;  // index keys of a contact row, as it was indexed
  QString fullKey;
};

}  // namespace kestrum
