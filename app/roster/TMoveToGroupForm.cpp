/*
 * Builds the Move Contact To Group dialog: a caption, an editable combo of existing groups, a
 * localized tip, and OK and Cancel. OK reads the trimmed text, closes the dialog and emits
 * groupChosen only when that text is not empty. Cancel closes without emitting. The dialog is
 * application-modal, non-blocking and deletes itself on close.
 */
#include "roster/TMoveToGroupForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"

namespace kestrum {

TMoveToGroupForm::TMoveToGroupForm(const QStringList& groups, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), nullptr, parent), groups_(new QComboBox(this)) {
  setWindowFlag(Qt::Dialog);
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Move Contact To Group"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(tr("Group:"), this);
  caption->setObjectName(QStringLiteral("lblGroup"));
  groups_->setObjectName(QStringLiteral("cboGroup"));
  groups_->setEditable(true);
  groups_->setAccessibleName(tr("Group"));
  caption->setBuddy(groups_);
  groups_->addItems(groups);
  // With no groups, a localized default name is typed in, so OK gives a new group right away.
  // Otherwise the first existing group is selected.
  if (groups.isEmpty())
    groups_->setEditText(LocalizedText(QStringLiteral("SNewGroupDefault"), QStringLiteral("New Group")));
  else
    groups_->setCurrentIndex(0);
  auto* tip = new QLabel(LocalizedText(QStringLiteral("SMoveToGroupTip")), this);
  tip->setObjectName(QStringLiteral("lblTip"));
  tip->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("buttons"));
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
  layout->addWidget(caption);
  layout->addWidget(groups_);
  layout->addWidget(tip);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The text is read before close, which only schedules deletion, so the emit still runs on a
    // live object.
    const QString group = GroupText();
    close();
    if (!group.isEmpty()) emit groupChosen(group);
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
  resize(320, sizeHint().height());
}

// Trimmed, so a name made only of blanks counts as empty and OK emits nothing.
QString TMoveToGroupForm::GroupText() const { return groups_->currentText().trimmed(); }

}  // namespace kestrum
