// The in-place rename box: one line, thin flat border, Up and Down move like Left and Right,
// Tab is never typed (Enter ends and Escape cancels through the delegate).
#pragma once

#include <QLineEdit>

namespace kestrum {

class TCLEdit final : public QLineEdit {
  Q_OBJECT

 public:
  explicit TCLEdit(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kestrum
