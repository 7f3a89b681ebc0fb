/*
 * Shows one record in a read-only text box and keeps the caption passed to ShowItem. That caption
 * is set again after the base class handles show and language change, so the run-time title stays.
 */
#include "historywindows/THistoryItemForm.h"

#include "ui_THistoryItemForm.h"

#include <QEvent>

namespace kestrum {

THistoryItemForm::THistoryItemForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::THistoryItemForm>()) {
  ui_->setupUi(this);
  // Close goes through QWidget::close, so it acts like the title bar's close button.
  connect(ui_->btnClose, &QPushButton::clicked, this, &QWidget::close);
}

THistoryItemForm::~THistoryItemForm() = default;

void THistoryItemForm::ShowItem(const QString& caption, const QString& text, const QFont& font) {
  caption_ = caption;
  setWindowTitle(caption);
  ui_->txtMessage->setFont(font);
  ui_->txtMessage->setPlainText(text);
}

QString THistoryItemForm::Text() const { return ui_->txtMessage->toPlainText(); }

void THistoryItemForm::showEvent(QShowEvent* event) {
  TLocalForm::showEvent(event);
  if (!caption_.isEmpty()) setWindowTitle(caption_);
}

void THistoryItemForm::changeEvent(QEvent* event) {
  TLocalForm::changeEvent(event);
  if (event->type() == QEvent::LanguageChange && !caption_.isEmpty()) setWindowTitle(caption_);
}

}  // namespace kestrum
