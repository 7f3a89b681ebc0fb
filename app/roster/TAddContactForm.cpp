/*
 * Builds the Add New Contact dialog. It has a gateway combo whose first entry is plain Jabber, an
 * ID edit, an editable group combo and a reason prefilled with a localized subscription text. Add
 * checks the trimmed ID, reads every field, closes the dialog and then emits addRequested. Cancel
 * only closes. The dialog is application-modal but non-blocking, and it deletes itself once
 * closed.
 */
#include "roster/TAddContactForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "looks/IconSetManager.h"

namespace kestrum {

TAddContactForm::TAddContactForm(const std::vector<std::pair<QString, QString>>& gateways, const QStringList& groups,
                                 const TIconSetManager* icons, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), nullptr, parent),
      gateways_(new QComboBox(this)),
      id_(new QLineEdit(this)),
      groups_(new QComboBox(this)),
      reason_(new QPlainTextEdit(this)),
      add_(new QPushButton(tr("Add"), this)) {
  setWindowFlag(Qt::Dialog);
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Add New Contact"));
  gateways_->setObjectName(QStringLiteral("cboGateway"));
  gateways_->setAccessibleName(tr("Gateway"));
  // The Jabber entry stores an empty string as its data, which addRequested passes on as the
  // gateway of a plain contact. Without an icon manager, every entry gets an empty icon.
  gateways_->addItem(icons ? icons->IconAt(kJabberImage) : QIcon(), QStringLiteral("Jabber"), QString());
  for (const auto& [jid, subType] : gateways)
    gateways_->addItem(icons ? icons->ServiceIcon(subType) : QIcon(), jid, jid);
  id_->setObjectName(QStringLiteral("txtContactID"));
  id_->setAccessibleName(tr("Contact ID"));
  groups_->setObjectName(QStringLiteral("cboGroup"));
  groups_->setAccessibleName(tr("Group"));
  // Editable, so a group that is not in the list yet can be typed in.
  groups_->setEditable(true);
  groups_->addItems(groups);
  if (!groups.isEmpty()) groups_->setCurrentIndex(0);
  reason_->setObjectName(QStringLiteral("memReason"));
  reason_->setAccessibleName(tr("Reason"));
  reason_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  reason_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  reason_->setFixedHeight(72);
  reason_->setPlainText(LocalizedText(QStringLiteral("SNormalSubReqMsg")));
  add_->setObjectName(QStringLiteral("btnAdd"));
  add_->setAccessibleName(tr("Add"));
  add_->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAccessibleName(tr("Cancel"));

  auto* form = new QFormLayout;
  form->addRow(tr("Gateway:"), gateways_);
  form->addRow(tr("Contact ID:"), id_);
  form->addRow(tr("Group:"), groups_);
  form->addRow(tr("Reason:"), reason_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(add_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(add_, &QPushButton::clicked, this, [this] {
    const QString id = id_->text().trimmed();
    // An ID that is empty or all blanks leaves the dialog open and emits nothing.
    if (id.isEmpty()) return;
    const QString gateway = gateways_->currentData().toString();
    // The group may be empty, because nothing stops a blank name in the editable combo.
    const QString group = groups_->currentText().trimmed();
    const QString reason = reason_->toPlainText();
    // All values are read first. With WA_DeleteOnClose, close only schedules deletion, so the emit
    // below still runs on a live, already hidden form.
    close();
    emit addRequested(id, gateway, group, reason);
  });
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  resize(360, sizeHint().height());
}

}  // namespace kestrum
