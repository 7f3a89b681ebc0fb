/*
 * The account setup wizard. A start page branches, through nextId, either to one page for an
 * existing account, or to a server page, a details page and a completion page for a new one. The
 * widgets are kept as members so the caller can read fields and drive the pages: it fills the
 * server list through ShowServers, checks pages through pageValidator, learns of page entries from
 * pageEntered, and reports a registration with ShowWaiting, SetProgress and then ShowResult. While
 * waiting, the completion page is incomplete and Back is disabled, so the attempt can only end
 * through a result or Cancel.
 */
#include "accounts/TfrmNewAccountWizard.h"

#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "accounts/ServerDirectory.h"
#include "core/Localization.h"
#include "widgets/WindowTranslator.h"

namespace kestrum {

// Finish stays off while the server is being asked.
class CompletionWizardPage : public QWizardPage {
 public:
  // QWizard asks this to enable Finish; completeChanged in SetWaiting makes it ask again.
  bool isComplete() const override { return !waiting_; }
  void SetWaiting(bool waiting) {
    waiting_ = waiting;
    emit completeChanged();
  }
  bool Waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
};

namespace {

QLabel* WrappedLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Object names of the details fields mapped to their localized hint keys; any other name gives an
// empty key.
QString HintKey(const QString& field) {
  if (field == QLatin1String("txtNickname")) return QStringLiteral("SUserNickHint");
  if (field == QLatin1String("txtUsername")) return QStringLiteral("SUsernameHint");
  if (field == QLatin1String("txtPassword")) return QStringLiteral("SPasswordHint");
  if (field == QLatin1String("txtConfirm")) return QStringLiteral("SPasswordConfirmHint");
  if (field == QLatin1String("txtEmail")) return QStringLiteral("SEmailHint");
  return {};
}

}  // namespace

TfrmNewAccountWizard::TfrmNewAccountWizard(const QString& appName, QWidget* parent) : QWizard(parent) {
  setObjectName(QString::fromLatin1(kFormName));
  setWindowTitle(QStringLiteral("Account Setup Wizard"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, true);
  // Back stays on the last page so that a failed registration can be corrected. ShowWaiting
  // disables it only during an attempt.
  setOption(QWizard::NoBackButtonOnLastPage, false);
  setButtonText(QWizard::NextButton, LocalizedText(QStringLiteral("SWizardNext"), QStringLiteral("&Next >")));
  setButtonText(QWizard::BackButton, LocalizedText(QStringLiteral("SWizardBack"), QStringLiteral("< &Back")));
  setButtonText(QWizard::CancelButton, LocalizedText(QStringLiteral("SWizardCancel"), QStringLiteral("&Cancel")));
  setButtonText(QWizard::FinishButton, LocalizedText(QStringLiteral("SWizardFinish"), QStringLiteral("&Finish")));
  // Accessible names drop the mnemonic and arrow characters, so "&Next >" becomes "Next".
  for (auto which : {QWizard::NextButton, QWizard::BackButton, QWizard::CancelButton, QWizard::FinishButton})
    button(which)->setAccessibleName(
        buttonText(which).remove(QLatin1Char('&')).remove(QLatin1Char('<')).remove(QLatin1Char('>')).trimmed());
  setPage(StartPage, MakeStartPage(appName));
  setPage(ExistingPage, MakeExistingPage());
  setPage(ServerPage, MakeServerPage());
  setPage(DetailsPage, MakeDetailsPage());
  setPage(CompletionPage, MakeCompletionPage());
  const QString title = LocalizedText(QStringLiteral("SAccountWizardTitle"), QStringLiteral("Account Setup"));
  for (int id : pageIds()) {
    page(id)->setTitle(title);
    // The key carries the page id, for example SAccountWizardSubTitle2 for the server page; with
    // no translation the subtitle stays empty.
    page(id)->setSubTitle(LocalizedText(QStringLiteral("SAccountWizardSubTitle%1").arg(id), QString()));
  }
  setStartId(StartPage);
  resize(560, 440);
  // Runs last, once every widget exists under the object name it translates by.
  TranslateWindow(this, QString::fromLatin1(kFormName));
}

QWizardPage* TfrmNewAccountWizard::MakeStartPage(const QString& appName) {
  auto* page = new QWizardPage(this);
  page->setObjectName(QStringLiteral("pgStart"));
  auto* layout = new QVBoxLayout(page);
  newAccount_ = new QRadioButton(QStringLiteral("I want to create a new Jabber account"), page);
  newAccount_->setObjectName(QStringLiteral("rbNewAccount"));
  newAccount_->setAccessibleName(newAccount_->text());
  newAccount_->setChecked(true);
  existingAccount_ =
      new QRadioButton(QStringLiteral("I already have a Jabber account to use with %1").arg(appName), page);
  existingAccount_->setObjectName(QStringLiteral("rbExistingAccount"));
  existingAccount_->setAccessibleName(existingAccount_->text());
  layout->addWidget(newAccount_);
  layout->addWidget(existingAccount_);
  layout->addStretch();
  return page;
}

QLineEdit* TfrmNewAccountWizard::AddField(QWidget* page, QFormLayout* form, const QString& name, const QString& label,
                                          bool password) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(name);
  edit->setAccessibleName(label);
  if (password) edit->setEchoMode(QLineEdit::Password);
  auto* caption = new QLabel(label, page);
  // Derives the label name by swapping the three-letter prefix: "txtNickname" gives "lblNickname".
  // The field name must therefore start with three characters that can go.
  caption->setObjectName(QStringLiteral("lbl") + name.mid(3));
  caption->setBuddy(edit);
  form->addRow(caption, edit);
  return edit;
}

QWizardPage* TfrmNewAccountWizard::MakeExistingPage() {
  auto* page = new QWizardPage(this);
  page->setObjectName(QStringLiteral("pgExisting"));
  auto* form = new QFormLayout(page);
  existingJID_ = AddField(page, form, QStringLiteral("txtExistingJID"), QStringLiteral("My Jabber ID is:"));
  existingPassword_ =
      AddField(page, form, QStringLiteral("txtExistingPassword"), QStringLiteral("Account password:"), true);
  existingConfirm_ =
      AddField(page, form, QStringLiteral("txtExistingConfirm"), QStringLiteral("Confirm password"), true);
  // Marked final so Finish appears here, because nextId gives this page no successor.
  page->setFinalPage(true);
  return page;
}

QWizardPage* TfrmNewAccountWizard::MakeServerPage() {
  auto* page = new QWizardPage(this);
  page->setObjectName(QStringLiteral("pgServer"));
  auto* layout = new QVBoxLayout(page);
  serverListCaption_ = WrappedLabel(QStringLiteral("lblServerList"),
                                    QStringLiteral("Below is a list of detected public Jabber Servers."), page);
  serverList_ = new QTreeWidget(page);
  serverList_->setObjectName(QStringLiteral("lstServers"));
  serverList_->setAccessibleName(serverListCaption_->text());
  serverList_->setRootIsDecorated(false);
  serverList_->setColumnCount(2);
  serverList_->setHeaderLabels({QStringLiteral("Server Address"), QStringLiteral("Server Description")});
  serverList_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  serverList_->header()->setStretchLastSection(true);
  auto* prompt = WrappedLabel(
      QStringLiteral("lblServer"),
      QStringLiteral("Enter the address of the Jabber Server for which you want to create a new account:"), page);
  server_ = new QLineEdit(page);
  server_->setObjectName(QStringLiteral("txtServer"));
  server_->setAccessibleName(prompt->text());
  prompt->setBuddy(server_);
  connect(serverList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    // Copies the address column into the field; the user can still edit it or type another server.
    if (item) server_->setText(item->text(0));
  });
  layout->addWidget(serverListCaption_);
  layout->addWidget(serverList_, 1);
  layout->addWidget(prompt);
  layout->addWidget(server_);
  // Without the list, the prompt and the field stay at the top.
  layout->addStretch();
  // The list stays hidden until the caller shows a fetched directory.
  ShowServers(false, {});
  return page;
}

QWizardPage* TfrmNewAccountWizard::MakeDetailsPage() {
  auto* page = new QWizardPage(this);
  page->setObjectName(QStringLiteral("pgDetails"));
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout();
  nickname_ = AddField(page, form, QStringLiteral("txtNickname"),
                       QStringLiteral("I want to be known on the Jabber network as:"));
  username_ = AddField(page, form, QStringLiteral("txtUsername"), QStringLiteral("I would like my User ID to be:"));
  password_ = AddField(page, form, QStringLiteral("txtPassword"), QStringLiteral("Account password:"), true);
  confirm_ = AddField(page, form, QStringLiteral("txtConfirm"), QStringLiteral("Confirm password"), true);
  email_ = AddField(page, form, QStringLiteral("txtEmail"), QStringLiteral("My Email address is:"));
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  hint_ = WrappedLabel(QStringLiteral("lblHint"), QString(), page);
  hint_->setAccessibleName(QStringLiteral("Hint"));
  // Three lines are reserved, so the layout does not jump when hints of different lengths appear.
  hint_->setMinimumHeight(hint_->fontMetrics().lineSpacing() * 3);
  hint_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  layout->addLayout(form);
  layout->addSpacing(8);
  layout->addWidget(hint_);
  layout->addStretch();
  // The wizard watches these fields to show hints on focus and to trim the user ID.
  for (QLineEdit* field : {nickname_, username_, password_, confirm_, email_}) field->installEventFilter(this);
  return page;
}

QWizardPage* TfrmNewAccountWizard::MakeCompletionPage() {
  completion_ = new CompletionWizardPage();
  // The page is parented to the wizard here because it is built with no parent.
  completion_->setParent(this);
  completion_->setObjectName(QStringLiteral("pgCompletion"));
  auto* layout = new QVBoxLayout(completion_);
  wait_ = WrappedLabel(QStringLiteral("lblWait"),
                       QStringLiteral("Please wait while Kestrum communicates with the Server..."), completion_);
  progress_ = new QProgressBar(completion_);
  progress_->setObjectName(QStringLiteral("prgWait"));
  progress_->setAccessibleName(QStringLiteral("Progress"));
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  auto* resultRow = new QHBoxLayout();
  statusPicture_ = new QLabel(completion_);
  statusPicture_->setObjectName(QStringLiteral("imgStatus"));
  statusPicture_->setAccessibleName(QStringLiteral("Status"));
  statusPicture_->setAlignment(Qt::AlignTop);
  resultTitle_ = WrappedLabel(QStringLiteral("lblResultTitle"), QString(), completion_);
  QFont bold = resultTitle_->font();
  bold.setBold(true);
  resultTitle_->setFont(bold);
  resultRow->addWidget(statusPicture_);
  resultRow->addWidget(resultTitle_, 1);
  resultLine_ = WrappedLabel(QStringLiteral("lblResult"), QString(), completion_);
  detail_ = new QPlainTextEdit(completion_);
  detail_->setObjectName(QStringLiteral("txtDetail"));
  detail_->setAccessibleName(QStringLiteral("Details"));
  detail_->setReadOnly(true);
  layout->addWidget(wait_);
  layout->addWidget(progress_);
  layout->addLayout(resultRow);
  layout->addWidget(resultLine_);
  layout->addWidget(detail_, 1);
  // Without the detail box, everything stays at the top.
  layout->addStretch();
  completion_->setFinalPage(true);
  return completion_;
}

int TfrmNewAccountWizard::nextId() const {
  switch (currentId()) {
    case StartPage:
      // The start page's choice decides the branch. The existing-account page and the completion
      // page fall to -1, so each ends the wizard.
      return newAccount_->isChecked() ? ServerPage : ExistingPage;
    case ServerPage:
      return DetailsPage;
    case DetailsPage:
      return CompletionPage;
    default:
      return -1;
  }
}

bool TfrmNewAccountWizard::validateCurrentPage() {
  // The caller's check for a page runs first; false keeps the wizard on that page and skips the
  // base validation.
  if (pageValidator && !pageValidator(currentId())) return false;
  return QWizard::validateCurrentPage();
}

void TfrmNewAccountWizard::initializePage(int id) {
  QWizard::initializePage(id);
  // Emitted after the base has prepared the page, so listeners see it in its initial state and may
  // change it.
  emit pageEntered(id);
}

bool TfrmNewAccountWizard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Each focus change replaces the hint, so the hint always belongs to the field being edited.
    hint_->setText(LocalizedText(HintKey(watched->objectName()), QString()));
  } else if (event->type() == QEvent::FocusOut && watched == username_) {
    // A whole JID typed here: the user ID is the part before the "@".
    const qsizetype at = username_->text().indexOf(QLatin1Char('@'));
    if (at >= 0) username_->setText(username_->text().left(at));
  }
  // Passes the event on, so the fields still receive focus normally.
  return QWizard::eventFilter(watched, event);
}

void TfrmNewAccountWizard::ShowError(const QString& text) {
  // Not blocking and deletes itself when closed, like the login dialog's error box.
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("errorBox"));
  box->setTextFormat(Qt::PlainText);
  connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
  box->open();
}

void TfrmNewAccountWizard::ShowServers(bool shown, const std::vector<ServerEntry>& servers) {
  // Clears the list first, so a second fetch replaces the old entries rather than adding to them.
  serverList_->clear();
  for (const auto& entry : servers) {
    // QTreeWidgetItem shows its text as it is: a name with markup stays plain text.
    auto* item = new QTreeWidgetItem(serverList_, {entry.jid, entry.name});
    // Tooltips may render rich text, so the name is escaped there to keep any markup as plain
    // text.
    item->setToolTip(1, entry.name.toHtmlEscaped());
  }
  serverListCaption_->setVisible(shown);
  serverList_->setVisible(shown);
}

void TfrmNewAccountWizard::ShowWaiting() {
  wait_->show();
  progress_->show();
  // Resets from a previous attempt: the bar, the icon, the texts and the detail box are all
  // cleared or hidden.
  progress_->setValue(0);
  statusPicture_->clear();
  statusPicture_->hide();
  resultTitle_->hide();
  resultLine_->hide();
  detail_->hide();
  detail_->clear();
  // Going back while the server is asked would leave the attempt behind; Cancel ends it.
  setOption(QWizard::DisabledBackButtonOnLastPage, true);
  completion_->SetWaiting(true);
}

void TfrmNewAccountWizard::SetProgress(int value) { progress_->setValue(value); }

void TfrmNewAccountWizard::ShowResult(bool success, const QString& title, const QString& line, const QString& detail) {
  wait_->hide();
  progress_->hide();
  // The icon is sized like a message box icon of the current style.
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  statusPicture_->setPixmap(
      style()
          ->standardIcon(success ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxWarning)
          .pixmap(size, size));
  statusPicture_->show();
  resultTitle_->setText(title);
  resultTitle_->show();
  resultLine_->setText(line);
  resultLine_->show();
  detail_->setPlainText(detail);
  // The detail box is shown only when there is detail text; otherwise the stretch keeps the result
  // at the top.
  detail_->setVisible(!detail.isEmpty());
  setOption(QWizard::DisabledBackButtonOnLastPage, false);
  // Finish is enabled again and Back returns, for success and failure alike.
  completion_->SetWaiting(false);
}

bool TfrmNewAccountWizard::Waiting() const { return completion_->Waiting(); }

bool TfrmNewAccountWizard::NewAccountChosen() const { return newAccount_->isChecked(); }

}  // namespace kestrum
