/*
 * Builds the chat window from its designer form and fits it to the chat view interface. The entry,
 * the formatting buttons and the security button go to a MessageEntryTools object, and the form
 * passes on its send, edit and secure signals. The conversation pane is wrapped in a ChatLog. Most
 * view calls forward to the tools or act on the entry directly. The status text is kept in status_
 * so it can be set again after a language change.
 */
#include "messaging/TChatMsgForm.h"

#include "ui_TChatMsgForm.h"

#include <QApplication>

#include "messaging/ChatLog.h"
#include "messaging/MessageEntryTools.h"

namespace kestrum {

TChatMsgForm::TChatMsgForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TEventReadForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TChatMsgForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  // setupUi must run first, because the tools take the widgets it creates; they must also exist
  // before the connections below.
  tools_ = new MessageEntryTools({ui_->MsgEntry, ui_->cboFont, ui_->cboSize, ui_->btnBold, ui_->btnItalic,
                                  ui_->btnUnderline, ui_->btnColor, ui_->btnRot13, ui_->btnEmoticons, ui_->btnSecure},
                                 this);
  log_ = std::make_unique<ChatLog>(*ui_->MsgText);
  // When the window resizes, the splitter's first pane gets three times the extra space of the
  // second.
  ui_->splConversation->setStretchFactor(0, 3);
  ui_->splConversation->setStretchFactor(1, 1);
  connect(tools_, &MessageEntryTools::sendRequested, this, &TChatMsgForm::sendRequested);
  connect(tools_, &MessageEntryTools::entryEdited, this, &TChatMsgForm::entryEdited);
  connect(tools_, &MessageEntryTools::secureClicked, this, &TChatMsgForm::secureClicked);
  // The Send button and the tools' key handling emit the same sendRequested, so both go to the
  // controller's Send.
  connect(ui_->btnSend, &QPushButton::clicked, this, &TChatMsgForm::sendRequested);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->MsgText, &TExRichEdit::linkActivated, this, [](const QUrl& url) { OpenLink(url); });
  ui_->MsgEntry->setFocus();
}

TChatMsgForm::~TChatMsgForm() = default;

TExRichEdit& TChatMsgForm::Entry() const { return *ui_->MsgEntry; }
TExRichEdit& TChatMsgForm::Conversation() const { return *ui_->MsgText; }

void TChatMsgForm::SetContact(const QString& caption, const QString& name, const QString& jid) {
  SetCaption(caption);
  ui_->spc_Name->setText(name);
  ui_->spc_JID->setText(jid);
}

QString TChatMsgForm::EntryPlainText() const { return ui_->MsgEntry->toPlainText(); }
QString TChatMsgForm::EntryXhtml() const { return ui_->MsgEntry->Xhtml(); }

void TChatMsgForm::ClearEntry() {
  // The typing format stays for the next message.
  const QTextCharFormat format = ui_->MsgEntry->currentCharFormat();
  ui_->MsgEntry->clear();
  ui_->MsgEntry->setCurrentCharFormat(format);
}

void TChatMsgForm::FocusEntry() { ui_->MsgEntry->setFocus(); }
void TChatMsgForm::SetEnterSends(bool enterSends) { tools_->SetEnterSends(enterSends); }
void TChatMsgForm::SetFormattingEnabled(bool enabled) { tools_->SetFormattingEnabled(enabled); }
void TChatMsgForm::SetEntryFont(const TFontSetting& base, const TFontSetting* typing) {
  tools_->SetEntryFont(base, typing);
}
TFontSetting TChatMsgForm::EntryEndFont() const { return tools_->EndFont(); }
void TChatMsgForm::SetSecure(bool secure) { tools_->SetSecure(secure); }

// A language change lets the translator rewrite the design-time texts, so the security button and
// the stored status text are applied again on top.
void TChatMsgForm::changeEvent(QEvent* event) {
  TEventReadForm::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  tools_->RefreshSecure();
  SetStatusText(status_);
}

void TChatMsgForm::SetStatusText(const QString& text) {
  status_ = text;
  ui_->StatusBar->setText(text);
  ui_->StatusBar->setAccessibleDescription(text);
}

void TChatMsgForm::BringToFront() {
  // Clearing only the minimised flag restores the window to a maximised state if it had one.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  RaiseAndActivate();
}

bool TChatMsgForm::IsActive() const { return isActiveWindow() && !isMinimized(); }

// With no duration given, the caption and task-bar button flash until the window is activated.
void TChatMsgForm::Alert() { QApplication::alert(this); }

}  // namespace kestrum
