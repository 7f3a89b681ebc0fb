/*
 * Subscription request window. It shows the request in the fields a read window uses and reports
 * "Accept" (with whether to add the contact and under which group) or "Deny" through its signals.
 */
#include "eventwindows/TSubscriptionReqForm.h"

#include "ui_TSubscriptionReqForm.h"

namespace kestrum {

TSubscriptionReqForm::TSubscriptionReqForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TEventReadForm(QString::fromLatin1(kFormName), geometryStore, parent),
      ui_(std::make_unique<Ui::TSubscriptionReqForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  connect(ui_->btnAccept, &QPushButton::clicked, this,
          [this] { emit acceptClicked(ui_->chkAddToList->isChecked(), ui_->cboGroup->currentText().trimmed()); });
  connect(ui_->btnDeny, &QPushButton::clicked, this, &TSubscriptionReqForm::denyClicked);
  // Keeps the group box enabled only while adding is ticked, matching the rule SetAddToList sets
  // up.
  connect(ui_->chkAddToList, &QCheckBox::toggled, ui_->cboGroup, &QWidget::setEnabled);
}

TSubscriptionReqForm::~TSubscriptionReqForm() = default;

void TSubscriptionReqForm::ShowContent(const ReadWindowContent& content) {
  SetCaption(content.caption);
  ui_->spc_Name->setText(content.name);
  ui_->spc_JID->setText(content.jid);
  ui_->spc_Time->setText(content.time);
  ui_->spc_Date->setText(content.date);
  ui_->spc_Status->setText(content.status);
  // The name and the status share the status colour.
  for (QLabel* label : {ui_->spc_Name, ui_->spc_Status}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, content.statusColour);
    label->setPalette(palette);
  }
  ui_->MsgText->setPlainText(content.body);
}

void TSubscriptionReqForm::SetGroups(const QStringList& groups) {
  ui_->cboGroup->clear();
  ui_->cboGroup->addItems(groups);
  // Index -1 leaves an empty list with no current item.
  ui_->cboGroup->setCurrentIndex(groups.isEmpty() ? -1 : 0);
}

void TSubscriptionReqForm::SetAddToList(bool checked, bool enabled) {
  ui_->chkAddToList->setChecked(checked);
  ui_->chkAddToList->setEnabled(enabled);
  ui_->cboGroup->setEnabled(enabled && checked);
}

}  // namespace kestrum
