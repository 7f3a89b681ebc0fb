/*
 * Holds the main window's widgets and turns window-level events into signals: a user close becomes
 * closeRequested unless SetQuitting was called, a left double click that reaches the form becomes
 * freeAreaDoubleClicked, and each resize emits resized. InstallContactLists swaps the designed
 * tree views for the live ones, and the accessors return the live ones from then on.
 */
#include "main/TMainForm.h"

#include "ui_TMainForm.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace kestrum {

TMainForm::TMainForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent), ui_(std::make_unique<Ui::TMainForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
}

TMainForm::~TMainForm() = default;

QToolButton* TMainForm::MenuButton() const { return ui_->btnMenu; }
QToolButton* TMainForm::StatusButton() const { return ui_->btnStatus; }
// Until InstallContactLists runs, this returns the view built from the form file; after that it
// returns the installed one.
QTreeView* TMainForm::ContactList() const { return contacts_ ? contacts_ : ui_->lstContacts; }
QTreeView* TMainForm::SystemList() const { return system_ ? system_ : ui_->lstSystem; }

// layout() must not be null. Each list is looked up through the accessors before the fields are
// set, so a second call replaces the lists installed by the first call, not the designed ones.
void TMainForm::InstallContactLists(QTreeView* contacts, QTreeView* system) {
  auto replace = [this](QTreeView* designed, QTreeView* live) {
    live->setObjectName(designed->objectName());
    live->setAccessibleName(designed->accessibleName());
    live->setMaximumSize(designed->maximumSize());
    live->setParent(this);
    // replaceWidget hands back the layout item that held the old view; deleting it frees only that
    // item, and the old view itself is freed by the deleteLater call below.
    delete layout()->replaceWidget(designed, live);
    designed->hide();
    designed->deleteLater();
  };
  replace(ContactList(), contacts);
  replace(SystemList(), system);
  contacts_ = contacts;
  system_ = system;
}

void TMainForm::ShowStatus(const QIcon& icon, const QString& caption, const QString& tooltip) {
  ui_->btnStatus->setIcon(icon);
  ui_->btnStatus->setText(caption);
  ui_->btnStatus->setToolTip(tooltip);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  TLocalForm::resizeEvent(event);
  emit resized();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (quitting_) {
    TLocalForm::closeEvent(event);
    return;
  }
  // Ignoring the event keeps the window open; only after SetQuitting does the base class handle
  // the close.
  event->ignore();
  emit closeRequested();
}

void TMainForm::mouseDoubleClickEvent(QMouseEvent* event) {
  // Children that take double clicks keep them; what reaches the form is its free area.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit freeAreaDoubleClicked();
    return;
  }
  // Right and middle double clicks go to the base class unchanged.
  TLocalForm::mouseDoubleClickEvent(event);
}

}  // namespace kestrum
