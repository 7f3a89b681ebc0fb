#include "main/TMainForm.h"

#include "ui_TMainForm.h"

#include <QCloseEvent>

namespace kestrum {

TMainForm::TMainForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TMainForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  ui_->lblNotice->hide();
}

TMainForm::~TMainForm() = default;

QToolButton* TMainForm::MenuButton() const { return ui_->btnMenu; }
QToolButton* TMainForm::StatusButton() const { return ui_->btnStatus; }
QTreeView* TMainForm::ContactList() const { return ui_->lstContacts; }
QTreeView* TMainForm::SystemList() const { return ui_->lstSystem; }
QLabel* TMainForm::NoticeLabel() const { return ui_->lblNotice; }

void TMainForm::ShowStatus(const QIcon& icon, const QString& text) {
  ui_->btnStatus->setIcon(icon);
  ui_->btnStatus->setText(text);
  ui_->btnStatus->setToolTip(text);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (quitting_) {
    TLocalForm::closeEvent(event);
    return;
  }
  event->ignore();
  emit closeRequested();
}

}  // namespace kestrum
