#include "eventwindows/TMsgReadForm.h"

#include "ui_TMsgReadForm.h"

#include <QCloseEvent>
#include <QDesktopServices>

namespace kestrum {

namespace {

void ShowStatus(QLabel* label, const QString& text, const QColor& colour) {
  label->setText(text);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

TMsgReadForm::TMsgReadForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TMsgReadForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  connect(ui_->btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->btnReply, &QPushButton::clicked, this, &TMsgReadForm::replyClicked);
  connect(ui_->btnReadNext, &QPushButton::clicked, this, &TMsgReadForm::readNextClicked);
  connect(ui_->MsgText, &TExRichEdit::linkActivated, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
  ui_->btnReadNext->hide();
}

TMsgReadForm::~TMsgReadForm() = default;

void TMsgReadForm::ShowContent(const ReadWindowContent& content) {
  caption_ = content.caption;
  // Before the first show the translator collects the design-time caption.
  if (isVisible()) setWindowTitle(caption_);
  ui_->spc_Name->setText(content.name);
  ui_->spc_JID->setText(content.jid);
  ui_->spc_Time->setText(content.time);
  ui_->spc_Date->setText(content.date);
  ShowStatus(ui_->spc_Status, content.status, content.statusColour);
  if (content.xhtml.isEmpty() || !ui_->MsgText->SetXhtml(content.xhtml)) {
    // Plain text still gets its addresses as links.
    ui_->MsgText->clear();
    ui_->MsgText->AppendPlainText(content.body);
  }
  ui_->btnReply->setEnabled(content.replyEnabled);
}

void TMsgReadForm::SetReadNextVisible(bool visible) { ui_->btnReadNext->setVisible(visible); }

void TMsgReadForm::BringToFront() {
  raise();
  activateWindow();
}

void TMsgReadForm::showEvent(QShowEvent* event) {
  TLocalForm::showEvent(event);
  if (!caption_.isEmpty()) setWindowTitle(caption_);
}

void TMsgReadForm::closeEvent(QCloseEvent* event) {
  TLocalForm::closeEvent(event);
  emit closed();
}

void TMsgReadForm::changeEvent(QEvent* event) {
  TLocalForm::changeEvent(event);
  if (event->type() == QEvent::LanguageChange && !caption_.isEmpty()) setWindowTitle(caption_);
}

}  // namespace kestrum
