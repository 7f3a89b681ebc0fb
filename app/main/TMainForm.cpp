#include "main/TMainForm.h"

#include "ui_TMainForm.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace kestrum {

TMainForm::TMainForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TMainForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
}

TMainForm::~TMainForm() = default;

QToolButton* TMainForm::MenuButton() const { return ui_->btnMenu; }
QToolButton* TMainForm::StatusButton() const { return ui_->btnStatus; }
QTreeView* TMainForm::ContactList() const { return ui_->lstContacts; }
QTreeView* TMainForm::SystemList() const { return ui_->lstSystem; }

void TMainForm::ShowStatus(const QIcon& icon, const QString& caption, const QString& tooltip) {
  ui_->btnStatus->setIcon(icon);
  ui_->btnStatus->setText(caption);
  ui_->btnStatus->setToolTip(tooltip);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  TLocalForm::resizeEvent(event);
  emit resized();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (quitting_) {
    TLocalForm::closeEvent(event);
    return;
  }
  event->ignore();
  emit closeRequested();
}

void TMainForm::mouseDoubleClickEvent(QMouseEvent* event) {
  // Children that take double clicks keep them; what reaches the form is its free area.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit freeAreaDoubleClicked();
    return;
  }
  TLocalForm::mouseDoubleClickEvent(event);
}

}  // namespace kestrum
