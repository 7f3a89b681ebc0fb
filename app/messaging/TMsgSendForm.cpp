/*
 * Builds the compose window around the generated form: entry tools wrap the designer's entry and
 * buttons, a contact list inserted into the right panel holds the recipients under one localized
 * group, and an events menu hangs on its button. Send reaches callers as sendRequested from either
 * the tools or the Send button. The recipients panel starts hidden and is shown by its toggle
 * button or by AddRecipient, the window widening by the panel's width. SetSending(true) hides the
 * window; SetSending(false) shows and activates it again.
 */
#include "messaging/TMsgSendForm.h"

#include "ui_TMsgSendForm.h"

#include <QMenu>
#include <QSignalBlocker>

#include "contacts/ContactItem.h"
#include "contacts/TContactListEx.h"
#include "core/Localization.h"
#include "looks/IconSetManager.h"
#include "messaging/MessageEntryTools.h"

namespace kestrum {

TMsgSendForm::TMsgSendForm(WindowGeometryStore* placement, TimerFactory& timers, const TIconSetManager* icons,
                           QWidget* parent)
    : TEventReadForm(QString::fromLatin1(kFormName), placement, parent),
      ui_(std::make_unique<Ui::TMsgSendForm>()),
      icons_(icons) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  // Parented to this form, which deletes it; the same holds for the recipient list and the events
  // menu.
  tools_ = new MessageEntryTools({ui_->MsgEntry, ui_->cboFont, ui_->cboSize, ui_->btnBold, ui_->btnItalic,
                                  ui_->btnUnderline, ui_->btnColor, ui_->btnRot13, ui_->btnEmoticons, ui_->btnSecure},
                                 this);
  recipients_ = new TContactListEx(timers, ui_->RightPanel);
  recipients_->setObjectName(QStringLiteral("RecipientList"));
  // RecipientJIDs and AddRecipient look the group up by this same localized string, so each goes
  // through RecipientsGroup().
  recipients_->setAccessibleName(RecipientsGroup());
  TContactListOptions options;
  options.rootNodeName = RecipientsGroup();
  // One flat group, without separate online and offline sections.
  options.seperateOnlineOffline = false;
  recipients_->SetOptions(options);
  recipients_->SetIcons(icons_);
  recipients_->Reset();
  ui_->layRecipients->insertWidget(0, recipients_);
  // Hidden at first; RecipientsShown reads exactly this hidden state.
  ui_->RightPanel->hide();

  // The events menu only keeps its check marks: nothing sent from here asks for message events.
  eventsMenu_ = new QMenu(this);
  eventsMenu_->addSection(LocalizedText(QStringLiteral("SMessageEvents"), QStringLiteral("Message Events")));
  eventsMenu_->addAction(ui_->actStoredOffline);
  eventsMenu_->addAction(ui_->actDelivered);
  eventsMenu_->addAction(ui_->actDisplayed);
  eventsMenu_->addSeparator();
  eventsMenu_->addAction(ui_->actSetDefault);
  ui_->btnEvents->setMenu(eventsMenu_);

  connect(tools_, &MessageEntryTools::sendRequested, this, &TMsgSendForm::sendRequested);
  connect(tools_, &MessageEntryTools::secureClicked, this, &TMsgSendForm::secureClicked);
  connect(ui_->btnSend, &QPushButton::clicked, this, &TMsgSendForm::sendRequested);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  // The toggle reaches SetRecipientsShown, which sets the button's check again under a signal
  // blocker, so the two do not call each other in a loop.
  connect(ui_->btnRecipients, &QPushButton::toggled, this, &TMsgSendForm::SetRecipientsShown);
  connect(ui_->btnAddRecipients, &QPushButton::clicked, this, &TMsgSendForm::addRecipientsClicked);
  ui_->MsgEntry->setFocus();
}

TMsgSendForm::~TMsgSendForm() = default;

QString TMsgSendForm::RecipientsGroup() const {
  return LocalizedText(QStringLiteral("SRecipients"), QStringLiteral("Recipients"));
}

TExRichEdit& TMsgSendForm::Entry() const { return *ui_->MsgEntry; }

bool TMsgSendForm::RecipientsShown() const { return !ui_->RightPanel->isHidden(); }

void TMsgSendForm::SetRecipientsShown(bool shown) {
  // The early return keeps a repeated call from resizing the window a second time.
  if (shown == RecipientsShown()) return;
  {
    const QSignalBlocker quiet(ui_->btnRecipients);
    ui_->btnRecipients->setChecked(shown);
  }
  // The window grows by the panel rather than squeezing the entry.
  const int panel = ui_->RightPanel->minimumWidth() + ui_->layBody->spacing();
  const int before = width();
  ui_->RightPanel->setVisible(shown);
  // Activated before minimumSizeHint is read, so the hint reflects the panel's new visibility.
  layout()->activate();
  resize(std::max(before + (shown ? panel : -panel), minimumSizeHint().width()), height());
}

void TMsgSendForm::SetContact(const QString& caption, const QString& name, const QString& jid) {
  SetCaption(caption);
  ui_->spc_Name->setText(name);
  ui_->spc_JID->setText(jid);
}

QString TMsgSendForm::EntryPlainText() const { return ui_->MsgEntry->toPlainText(); }
QString TMsgSendForm::EntryXhtml() const { return ui_->MsgEntry->Xhtml(); }
void TMsgSendForm::ClearEntry() { ui_->MsgEntry->clear(); }
void TMsgSendForm::FocusEntry() { ui_->MsgEntry->setFocus(); }
void TMsgSendForm::SetEnterSends(bool enterSends) { tools_->SetEnterSends(enterSends); }
void TMsgSendForm::SetFormattingEnabled(bool enabled) { tools_->SetFormattingEnabled(enabled); }
void TMsgSendForm::SetEntryFont(const TFontSetting& base, const TFontSetting* typing) {
  tools_->SetEntryFont(base, typing);
}
TFontSetting TMsgSendForm::EntryEndFont() const { return tools_->EndFont(); }
void TMsgSendForm::SetSecure(bool secure) { tools_->SetSecure(secure); }

void TMsgSendForm::changeEvent(QEvent* event) {
  TEventReadForm::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  tools_->RefreshSecure();
  // status_ keeps the last text so it can be put back after retranslation.
  SetStatusText(status_);
}

void TMsgSendForm::SetStatusText(const QString& text) {
  status_ = text;
  ui_->StatusBar->setText(text);
  ui_->StatusBar->setAccessibleDescription(text);
}

void TMsgSendForm::BringToFront() {
  // Clears only the minimized bit, keeping any other window state such as maximized.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  RaiseAndActivate();
}

QStringList TMsgSendForm::RecipientJIDs() const { return recipients_->GroupMembers(RecipientsGroup()); }

void TMsgSendForm::AddRecipient(const Recipient& recipient) {
  // Added under the recipients group, which is what RecipientJIDs reads back.
  recipients_->AddContact(RecipientsGroup(), std::make_shared<ContactItemValue>(recipient.jid, recipient.name));
  // The online icon is set only when an icon manager was given.
  if (icons_) recipients_->SetContactImage(recipient.jid, icons_->ImageIndex(QStringLiteral("Kestrum.Icon.Online")));
  recipients_->SetOnline(recipient.jid, true);
  // Adding a recipient opens the panel, widening the window if it was hidden.
  SetRecipientsShown(true);
}

void TMsgSendForm::SetSending(bool sending) {
  if (sending) {
    hide();
  } else {
    show();
    // Shown again and activated so the user can go on with the message.
    RaiseAndActivate();
  }
}

}  // namespace kestrum
