/*
 * Shows the protocol trace and takes raw protocol text to send. Each template button fills the
 * input box, Send emits the box's text unchanged through sendRequested, and Clear empties the
 * trace. AppendLine adds one coloured plain-text line, keeps the trace at kLineLimit blocks by
 * dropping the oldest first, and scrolls to the newest line. Closing the window emits closed.
 */
#include "main/TXMLConsoleForm.h"

#include "ui_TXMLConsoleForm.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace kestrum {

TXMLConsoleForm::TXMLConsoleForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TXMLConsoleForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  // The trace pane gets three parts of any extra height for each part the input pane gets.
  ui_->splitter->setStretchFactor(0, 3);
  ui_->splitter->setStretchFactor(1, 1);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  ui_->memoOutput->setFont(fixed);
  ui_->memoInput->setFont(fixed);
  connect(ui_->btnIQ, &QPushButton::clicked, this, [this] { ui_->memoInput->setPlainText(IqTemplate()); });
  connect(ui_->btnMessage, &QPushButton::clicked, this, [this] { ui_->memoInput->setPlainText(MessageTemplate()); });
  connect(ui_->btnPresence, &QPushButton::clicked, this, [this] { ui_->memoInput->setPlainText(PresenceTemplate()); });
  connect(ui_->btnClear, &QPushButton::clicked, ui_->memoOutput, &QTextEdit::clear);
  // The text is sent as typed, with no check that it is well-formed XML.
  connect(ui_->btnSend, &QPushButton::clicked, this, [this] { emit sendRequested(ui_->memoInput->toPlainText()); });
}

TXMLConsoleForm::~TXMLConsoleForm() = default;

QTextEdit* TXMLConsoleForm::Output() const { return ui_->memoOutput; }
QPlainTextEdit* TXMLConsoleForm::Input() const { return ui_->memoInput; }

QString TXMLConsoleForm::IqTemplate() {
  return QStringLiteral("<iq to=\"\" id=\"\" type=\"\">\n  <query xmlns=\"\"/>\n</iq>");
}
QString TXMLConsoleForm::MessageTemplate() {
  return QStringLiteral("<message to=\"\" id=\"\" type=\"\">\n  <body></body>\n</message>");
}
QString TXMLConsoleForm::PresenceTemplate() { return QStringLiteral("<presence to=\"\" type=\"\"/>"); }

void TXMLConsoleForm::AppendLine(const QString& line, bool sent) {
  QTextDocument* document = ui_->memoOutput->document();
  QTextCursor cursor(document);
  // With 100 blocks present, the first block and the break after it are selected and removed,
  // leaving 99; the new block below brings the count back to 100.
  if (!document->isEmpty() && document->blockCount() >= kLineLimit) {
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.movePosition(QTextCursor::End);
  // An empty document already has one empty block, so the first line goes into that block and the
  // trace does not start with a blank line.
  if (!document->isEmpty()) cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(sent ? Qt::red : Qt::blue);
  // insertText never reads markup: what the server sent is shown as it came.
  cursor.insertText(line, format);
  QScrollBar* scroll = ui_->memoOutput->verticalScrollBar();
  scroll->setValue(scroll->maximum());
}

void TXMLConsoleForm::closeEvent(QCloseEvent* event) {
  TLocalForm::closeEvent(event);
  // closed is emitted after the base class has handled the close.
  emit closed();
}

}  // namespace kestrum
