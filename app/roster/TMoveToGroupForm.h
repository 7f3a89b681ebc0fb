// "Move Contact To Group": a group combo box (an existing group, or a new name typed in) and
// OK/Cancel. Opened without blocking; groupChosen on OK.
#pragma once

#include <QStringList>

#include "widgets/TLocalForm.h"

class QComboBox;

namespace kestrum {

class TMoveToGroupForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TMoveToGroupForm";

  TMoveToGroupForm(const QStringList& groups, QWidget* parent = nullptr);

  QString GroupText() const;
  QComboBox* GroupBox() const { return groups_; }

 signals:
  void groupChosen(const QString& group);

 private:
  QComboBox* groups_;
};

}  // namespace kestrum
