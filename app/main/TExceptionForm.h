// "Kestrum Exception": what failed, where it was logged, and a way to read the log. Shown
// without a nested event loop; the program goes on while it is open.
#pragma once

#include <memory>

#include "main/ErrorReport.h"
#include "widgets/TLocalForm.h"

class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TExceptionForm;
}

namespace kestrum {

class TExceptionForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TExceptionForm";

  TExceptionForm(const FailureDetails& failure, QString logPath, QWidget* parent = nullptr);
  ~TExceptionForm() override;

  QPlainTextEdit* Details() const;
  QPushButton* ViewLogButton() const;
  QPushButton* ContinueButton() const;

 private:
  std::unique_ptr<Ui::TExceptionForm> ui_;
  QString logPath_;
};

// Opens one window per report.
class ExceptionWindows final : public ErrorReportView {
 public:
  void ShowErrorReport(const FailureDetails& failure, const QString& logPath) override;
};

}  // namespace kestrum
