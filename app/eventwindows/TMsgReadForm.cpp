/*
 * The message reading window as a ReadWindowView. ShowContent places the controller's texts in the
 * labels and the message editor, and the buttons only emit signals for the controller to act on.
 * Read Next starts hidden until the controller reports a waiting message.
 */
#include "eventwindows/TMsgReadForm.h"

#include "ui_TMsgReadForm.h"

#include <QDesktopServices>

namespace kestrum {

namespace {

void ShowStatus(QLabel* label, const QString& text, const QColor& colour) {
  label->setText(text);
  QPalette palette = label->palette();
  // The colour is set through the label's palette, so only its text colour changes.
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

TMsgReadForm::TMsgReadForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TEventReadForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TMsgReadForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  connect(ui_->btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->btnReply, &QPushButton::clicked, this, &TMsgReadForm::replyClicked);
  connect(ui_->btnReadNext, &QPushButton::clicked, this, &TMsgReadForm::readNextClicked);
  // Activated links open with the desktop's default handler.
  connect(ui_->MsgText, &TExRichEdit::linkActivated, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
  ui_->btnReadNext->hide();
}

TMsgReadForm::~TMsgReadForm() = default;

void TMsgReadForm::ShowContent(const ReadWindowContent& content) {
  SetCaption(content.caption);
  ui_->spc_Name->setText(content.name);
  ui_->spc_JID->setText(content.jid);
  ui_->spc_Time->setText(content.time);
  ui_->spc_Date->setText(content.date);
  ShowStatus(ui_->spc_Status, content.status, content.statusColour);
  // The XHTML is used only when it is present and SetXhtml accepts it. Otherwise the plain body
  // replaces whatever the editor held.
  if (content.xhtml.isEmpty() || !ui_->MsgText->SetXhtml(content.xhtml)) {
    // Plain text still gets its addresses as links.
    ui_->MsgText->clear();
    ui_->MsgText->AppendPlainText(content.body);
  }
  // Reply follows the controller's decision, which turns it off for messages from a server.
  ui_->btnReply->setEnabled(content.replyEnabled);
}

void TMsgReadForm::SetReadNextVisible(bool visible) { ui_->btnReadNext->setVisible(visible); }

}  // namespace kestrum
