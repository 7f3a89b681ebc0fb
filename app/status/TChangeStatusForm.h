// "Change Status Message": the user's status text in a memo. Opened with open(), answered
// through finished().
#pragma once

#include "widgets/TLocalForm.h"

class QPlainTextEdit;
class QPushButton;

namespace kestrum {

class TChangeStatusForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TChangeStatusForm";
  enum Result { Rejected = 0, Accepted = 1 };

  explicit TChangeStatusForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);

  void open(const QString& text);
  void done(int result);
  QString Text() const;

  QPlainTextEdit* Memo() const { return memo_; }
  QPushButton* OkButton() const { return ok_; }

 signals:
  void finished(int result);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* memo_;
  QPushButton* ok_;
  bool finishing_ = false;
};

}  // namespace kestrum
