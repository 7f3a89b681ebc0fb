/*
 * Builds a stand-alone error window that shows a failure's class name and message, with one button
 * that opens the log file with the desktop's handler for local files and one that closes the
 * window. ExceptionWindows beeps and then opens a new window for each report without blocking, so
 * the program keeps running while the window is open.
 */
#include "main/TExceptionForm.h"

#include "ui_TExceptionForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace kestrum {

// No geometry store is passed, so this form gets no stored placement.
TExceptionForm::TExceptionForm(const FailureDetails& failure, QString logPath, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), nullptr, parent),
      ui_(std::make_unique<Ui::TExceptionForm>()),
      logPath_(std::move(logPath)) {
  ui_->setupUi(this);
  // Qt::Window keeps the form a top-level window even when it is given a parent.
  setWindowFlag(Qt::Window);
  ui_->memoException->setPlainText(failure.className + QLatin1Char('\n') + failure.message);
  connect(ui_->btnViewLog, &QPushButton::clicked, this,
          [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(logPath_)); });
  connect(ui_->btnContinue, &QPushButton::clicked, this, &QWidget::close);
}

TExceptionForm::~TExceptionForm() = default;

QPlainTextEdit* TExceptionForm::Details() const { return ui_->memoException; }
QPushButton* TExceptionForm::ViewLogButton() const { return ui_->btnViewLog; }
QPushButton* TExceptionForm::ContinueButton() const { return ui_->btnContinue; }

void ExceptionWindows::ShowErrorReport(const FailureDetails& failure, const QString& logPath) {
  QApplication::beep();
  auto* window = new TExceptionForm(failure, logPath);
  // Nothing owns the window, so deleting it when it closes is what frees it; each report that is
  // shown and closed releases its own form.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->raise();
}

}  // namespace kestrum
