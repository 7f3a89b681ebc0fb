// "Status Message": the name and text of a stored status message and whether it is the default
// for its status. Widgets only; StatusMessageEditor fills it and stores what it gives. Opened
// with open(), answered through finished().
#pragma once

#include <memory>

#include "widgets/TLocalForm.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TStatusMsgForm;
}

namespace kestrum {

class TStatusMsgForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TStatusMsgForm";
  enum Result { Rejected = 0, Accepted = 1 };

  explicit TStatusMsgForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TStatusMsgForm() override;

  // Shown application-modal without blocking.
  void open();
  void done(int result);

  QLineEdit* NameEdit() const;
  QPlainTextEdit* TextEdit() const;
  QCheckBox* MakeDefault() const;
  QPushButton* OkButton() const;

 signals:
  void finished(int result);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Ui::TStatusMsgForm> ui_;
  bool finishing_ = false;
};

}  // namespace kestrum
