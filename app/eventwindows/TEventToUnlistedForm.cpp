/*
 * The unlisted-contact dialog as an application-modal window. Ok emits the selected type ID and
 * the typed JID with surrounding spaces trimmed, and the controller answers with Accept or
 * ShowInvalidJID.
 */
#include "eventwindows/TEventToUnlistedForm.h"

#include "ui_TEventToUnlistedForm.h"

#include <QMessageBox>

namespace kestrum {

TEventToUnlistedForm::TEventToUnlistedForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent),
      ui_(std::make_unique<Ui::TEventToUnlistedForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Dialog);
  // Application modality blocks the other windows without a nested event loop, since the form is
  // shown rather than executed.
  setWindowModality(Qt::ApplicationModal);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->btnOk, &QPushButton::clicked, this,
          [this] { emit okClicked(ui_->cboType->currentData().toString(), ui_->txtJID->text().trimmed()); });
  // Enter in the JID field acts as a click on Ok.
  connect(ui_->txtJID, &QLineEdit::returnPressed, ui_->btnOk, &QPushButton::click);
}

TEventToUnlistedForm::~TEventToUnlistedForm() = default;

void TEventToUnlistedForm::SetTypes(const std::vector<SendableType>& types, int selected) {
  ui_->cboType->clear();
  // Each item's data holds the type ID that Ok reports; the name is only the visible label.
  for (const auto& type : types) ui_->cboType->addItem(type.name, type.id);
  ui_->cboType->setCurrentIndex(selected);
}

void TEventToUnlistedForm::SetTypeIcon(int index, const QIcon& icon) { ui_->cboType->setItemIcon(index, icon); }

void TEventToUnlistedForm::ShowInvalidJID(const QString& text) {
  // The box is opened with open(), not exec(), and deletes itself when closed. Plain text format
  // keeps the message from being read as markup.
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  box->setObjectName(QStringLiteral("invalidJidBox"));
  box->open();
}

}  // namespace kestrum
