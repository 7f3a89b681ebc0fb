/*
 * Widget plumbing of the login dialog. It styles the sign-up and connection-settings buttons as
 * links, forwards button clicks and JID edits as its own signals, toggles the advanced group with
 * a fixed window height, and reports its end through finished. finishing_ ties open and done
 * together, so each opening reports exactly one result, whether the user presses Cancel or closes
 * the window.
 */
#include "accounts/TLoginForm.h"

#include "ui_TLoginForm.h"

#include <QCloseEvent>
#include <QMessageBox>

namespace kestrum {

TLoginForm::TLoginForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TLoginForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The two actions read as links, as they open other windows rather than answer this one.
  for (QPushButton* link : {ui_->btnSignup, ui_->btnConnectionSettings}) {
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    // Without a border and padding the button keeps its frame, and the underline and link colour
    // alone would not make it read as a link.
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 2px 0px; }"));
  }
  // Starts collapsed at kPlainHeight and puts the toggle button in the same state before its
  // signal is connected.
  SetAdvancedShown(false);
  connect(ui_->btnAdvanced, &QPushButton::toggled, this, &TLoginForm::SetAdvancedShown);
  connect(ui_->btnOk, &QPushButton::clicked, this, &TLoginForm::okPressed);
  connect(ui_->btnCancel, &QPushButton::clicked, this, [this] { done(Rejected); });
  connect(ui_->btnSignup, &QPushButton::clicked, this, &TLoginForm::signupPressed);
  connect(ui_->btnConnectionSettings, &QPushButton::clicked, this, &TLoginForm::connectionSettingsPressed);
  connect(ui_->cboJID, &QComboBox::currentTextChanged, this, &TLoginForm::jidTextChanged);
}

// Stops the form's own signals, jidTextChanged among them, from reaching listeners while its
// widgets are torn down.
TLoginForm::~TLoginForm() { blockSignals(true); }

void TLoginForm::open() {
  // Re-arms done for this showing; without it, a dialog opened a second time could never report
  // again.
  finishing_ = false;
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  ui_->cboJID->setFocus();
}

void TLoginForm::done(int result) {
  // A close after Cancel, or any second end, reports nothing more, so listeners see finished once
  // per open.
  if (finishing_) return;
  finishing_ = true;
  hide();
  emit finished(result);
}

void TLoginForm::closeEvent(QCloseEvent* event) {
  event->accept();
  done(Rejected);
}

void TLoginForm::SetAdvancedShown(bool shown) {
  ui_->grpAdvanced->setVisible(shown);
  // Only sets the button when it differs, so calls made from its own toggled signal do not toggle
  // it again.
  if (ui_->btnAdvanced->isChecked() != shown) ui_->btnAdvanced->setChecked(shown);
  setFixedHeight(shown ? kAdvancedHeight : kPlainHeight);
}

bool TLoginForm::AdvancedShown() const { return ui_->btnAdvanced->isChecked(); }

void TLoginForm::ShowError(const QString& text) {
  // Parented to the dialog and deleted when it closes; open keeps it from running a nested event
  // loop.
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("errorBox"));
  box->setTextFormat(Qt::PlainText);
  connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
  box->open();
}

// The widgets are exposed so that the controller can fill them and read them back.
QComboBox* TLoginForm::JID() const { return ui_->cboJID; }
QLineEdit* TLoginForm::Password() const { return ui_->txtPassword; }
QCheckBox* TLoginForm::SavePassword() const { return ui_->chkSavePassword; }
QCheckBox* TLoginForm::SSL() const { return ui_->chkSSL; }
QComboBox* TLoginForm::Resource() const { return ui_->cboResource; }
QSpinBox* TLoginForm::Priority() const { return ui_->spnPriority; }
QLineEdit* TLoginForm::Host() const { return ui_->txtHost; }
QSpinBox* TLoginForm::Port() const { return ui_->spnPort; }
QComboBox* TLoginForm::LoginMethod() const { return ui_->cboLoginMethod; }
QCheckBox* TLoginForm::AllowPlainInClear() const { return ui_->chkAllowPlainInClear; }
QPushButton* TLoginForm::OkButton() const { return ui_->btnOk; }

}  // namespace kestrum
