/*
 * Shows a contact's status text read-only, with the contact's bare JID as the window title; the
 * one Close button only hides the window, and Show() refills and raises it on the next call.
 */
#include "status/TContactStatusForm.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrum {

TContactStatusForm::TContactStatusForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(300, 140);
  // A read-only plain text view: the contact's text is never taken as markup.
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("memStatus"));
  text_->setAccessibleName(tr("Status message"));
  text_->setReadOnly(true);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
  close->setObjectName(QStringLiteral("btnClose"));
  close->setAccessibleName(tr("Close"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

void TContactStatusForm::Show(const QString& bareJid, const QString& text) {
  setWindowTitle(bareJid);
  text_->setPlainText(text);
  // Application-modal blocks input to the other windows while show() still returns at once.
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
}

}  // namespace kestrum
