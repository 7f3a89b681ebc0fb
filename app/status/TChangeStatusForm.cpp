/*
 * Shows the "Change Status Message" window, a memo with OK and Cancel, and reports one result per
 * opening through finished. open() fills and selects the text and resets the guard; OK, Cancel and
 * closing the window all end in done, which hides the form before emitting.
 */
#include "status/TChangeStatusForm.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"

namespace kestrum {

TChangeStatusForm::TChangeStatusForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(LocalizedText(QStringLiteral("SChangeStatusMessage"), QStringLiteral("Change Status Message")));
  resize(320, 160);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("memStatus"));
  memo_->setAccessibleName(tr("Status message"));
  memo_->setTabChangesFocus(true);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok_->setObjectName(QStringLiteral("btnOK"));
  ok_->setAccessibleName(tr("OK"));
  ok_->setDefault(true);
  QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAccessibleName(tr("Cancel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addWidget(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { done(Accepted); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
}

void TChangeStatusForm::open(const QString& text) {
  finishing_ = false;
  memo_->setPlainText(text);
  // Selecting all lets typing replace the old text at once.
  memo_->selectAll();
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  memo_->setFocus();
}

void TChangeStatusForm::done(int result) {
  // The guard keeps a later close or a second click from emitting finished twice for one opening.
  if (finishing_) return;
  finishing_ = true;
  hide();
  emit finished(result);
}

QString TChangeStatusForm::Text() const { return memo_->toPlainText(); }

void TChangeStatusForm::closeEvent(QCloseEvent* event) {
  TLocalForm::closeEvent(event);
  // Closing by the title bar counts as Cancel.
  done(Rejected);
}

}  // namespace kestrum
