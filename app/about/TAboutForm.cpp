/*
 * Qt widget side of the About window: each AboutView call sets one control, and user actions leave
 * as the componentSelected, addRequested and removeRequested signals. Every dialog it raises is
 * opened with open(), deletes itself on close and reports back through a callback, so no call here
 * waits for the user.
 */
#include "about/TAboutForm.h"

#include <QFileDialog>
#include <QMessageBox>

#include "ui_TAboutForm.h"

namespace kestrum {

TAboutForm::TAboutForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TAboutForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Dialog);
  // The name column takes the spare width, the loaded column only what its text needs.
  ui_->lstComponents->header()->setStretchLastSection(false);
  ui_->lstComponents->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  ui_->lstComponents->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  connect(ui_->lstComponents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // The row index is the item's top-level position, which matches the order the controller's
    // rows were added in; no current item sends -1.
    emit componentSelected(item ? ui_->lstComponents->indexOfTopLevelItem(item) : -1);
  });
  connect(ui_->btnAdd, &QPushButton::clicked, this, &TAboutForm::addRequested);
  connect(ui_->btnRemove, &QPushButton::clicked, this, &TAboutForm::removeRequested);
  connect(ui_->btnOK, &QPushButton::clicked, this, &QWidget::close);
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::ShowCaption(const QString& text) { setWindowTitle(text); }

void TAboutForm::ShowLogo(const QPixmap& logo) {
  ui_->imgLogo->setPixmap(logo);
  ui_->imgLogo->setVisible(!logo.isNull());
}

void TAboutForm::ShowName(const QString& text) {
  ui_->lblName->setText(text);
  QFont font = ui_->lblName->font();
  font.setBold(true);
  // Bold and 1.3 times larger on each call, scaling the label's current font: a 9-point font
  // becomes 11.7 points.
  font.setPointSizeF(font.pointSizeF() * 1.3);
  ui_->lblName->setFont(font);
}

void TAboutForm::ShowVersion(const QString& text) { ui_->lblVersion->setText(text); }
void TAboutForm::ShowSystem(const QString& text) { ui_->lblSystem->setText(text); }

void TAboutForm::ShowAboutInfo(const QString& text) {
  ui_->lblInfo->setText(text);
  ui_->lblInfo->setVisible(!text.isEmpty());
}

void TAboutForm::ShowComponentsIntro(const QString& text) { ui_->lblIntro->setText(text); }

void TAboutForm::ShowComponents(const std::vector<ComponentRow>& rows) {
  // Blocked so clearing does not emit currentItemChanged while the controller rebuilds its row
  // map.
  const QSignalBlocker blocker(ui_->lstComponents);
  ui_->lstComponents->clear();
  for (const ComponentRow& row : rows)
    new QTreeWidgetItem(ui_->lstComponents, {row.Name, row.Loaded ? tr("Yes") : tr("No")});
}

void TAboutForm::ShowDescription(const QString& text) { ui_->memDescription->setPlainText(text); }
void TAboutForm::EnableRemove(bool enabled) { ui_->btnRemove->setEnabled(enabled); }

void TAboutForm::ChooseComponentFile(const QString& title, std::function<void(const QString&)> chosen) {
  auto* dialog = new QFileDialog(this, title, QString(), tr("Libraries (*.so);;All files (*)"));
  dialog->setObjectName(QStringLiteral("dlgChooseComponent"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // fileSelected fires only when a file is accepted, so cancelling never calls chosen.
  connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString& file) { chosen(file); });
  dialog->open();
}

void TAboutForm::Confirm(const QString& question, std::function<void()> yes) {
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName(QStringLiteral("dlgConfirm"));
  // Plain text so a component name with markup characters shows as typed.
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // finished carries the pressed standard button, so only Yes runs the callback; No or closing the
  // box does nothing.
  connect(box, &QMessageBox::finished, this, [yes](int result) {
    if (result == QMessageBox::Yes) yes();
  });
  box->open();
}

void TAboutForm::ShowInformation(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TAboutForm::ShowError(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace kestrum
