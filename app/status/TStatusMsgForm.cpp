/*
 * Wraps the generated "Status Message" layout and reports one result per opening: OK, Cancel and
 * closing the window end in done, which hides the form and emits finished once until open() resets
 * the guard.
 */
#include "status/TStatusMsgForm.h"

#include "ui_TStatusMsgForm.h"

#include <QCloseEvent>

namespace kestrum {

TStatusMsgForm::TStatusMsgForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TStatusMsgForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  connect(ui_->btnOK, &QPushButton::clicked, this, [this] { done(Accepted); });
  connect(ui_->btnCancel, &QPushButton::clicked, this, [this] { done(Rejected); });
}

TStatusMsgForm::~TStatusMsgForm() = default;

void TStatusMsgForm::open() {
  finishing_ = false;
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  ui_->txtName->setFocus();
}

void TStatusMsgForm::done(int result) {
  if (finishing_) return;
  finishing_ = true;
  hide();
  emit finished(result);
}

void TStatusMsgForm::closeEvent(QCloseEvent* event) {
  TLocalForm::closeEvent(event);
  // Closing the window counts as Cancel; after OK or Cancel the guard makes this call do nothing.
  done(Rejected);
}

QLineEdit* TStatusMsgForm::NameEdit() const { return ui_->txtName; }
QPlainTextEdit* TStatusMsgForm::TextEdit() const { return ui_->memText; }
QCheckBox* TStatusMsgForm::MakeDefault() const { return ui_->chkDefault; }
QPushButton* TStatusMsgForm::OkButton() const { return ui_->btnOK; }

}  // namespace kestrum
