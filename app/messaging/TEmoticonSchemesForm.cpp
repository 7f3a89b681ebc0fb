/*
 * Fills a modal list with one row per emoticon scheme, each row carrying up to the row delegate's
 * picture count of that scheme's first pictures under the delegate's own role, and turns user
 * actions into signals. OK emits schemeChosen with the current row only when a row is selected and
 * then closes; a double click emits detailsRequested with the clicked row, and the caller answers
 * through ShowDetails.
 */
#include "messaging/TEmoticonSchemesForm.h"

#include <QMessageBox>

#include "looks/EmoticonSchemeList.h"
#include "messaging/EmoticonSchemeRowDelegate.h"
#include "ui_TEmoticonSchemesForm.h"

namespace kestrum {

TEmoticonSchemesForm::TEmoticonSchemesForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QStringLiteral("TEmoticonSchemesForm"), geometryStore, parent),
      ui_(std::make_unique<Ui::TEmoticonSchemesForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Dialog);
  setWindowModality(Qt::ApplicationModal);
  // The delegate is parented to the list, so the list deletes it.
  ui_->SchemeList->setItemDelegate(new EmoticonSchemeRowDelegate(ui_->SchemeList));
  connect(ui_->btnOK, &QPushButton::clicked, this, [this] {
    // currentRow is -1 when the list is empty or nothing is selected; the window closes either
    // way.
    if (SelectedRow() >= 0) emit schemeChosen(SelectedRow());
    close();
  });
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->SchemeList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { emit detailsRequested(ui_->SchemeList->row(item)); });
}

TEmoticonSchemesForm::~TEmoticonSchemesForm() = default;

void TEmoticonSchemesForm::ShowSchemes(const TEmoticonSchemeList& schemes) {
  ui_->SchemeList->clear();
  int selected = 0;
  for (int i = 0; i < schemes.Count(); ++i) {
    const TEmoticonScheme& scheme = *schemes.Scheme(i);
    QList<QImage> pictures;
    for (int k = 0; k < scheme.Count() && k < EmoticonSchemeRowDelegate::kPictures; ++k)
      pictures << scheme.Emoticon(k).picture;
    auto* item = new QListWidgetItem(scheme.name, ui_->SchemeList);
    item->setData(EmoticonSchemeRowDelegate::kPicturesRole, QVariant::fromValue(pictures));
    item->setData(Qt::AccessibleTextRole, scheme.name);
    // Compared by address: only the very object returned by Current() is selected; when none
    // matches, row 0 stays chosen.
    if (&scheme == schemes.Current()) selected = i;
  }
  // Skipped when there are no schemes, so the empty list has no current row and OK emits nothing.
  if (schemes.Count() > 0) ui_->SchemeList->setCurrentRow(selected);
}

int TEmoticonSchemesForm::SelectedRow() const { return ui_->SchemeList->currentRow(); }

void TEmoticonSchemesForm::ShowDetails(const QString& text) {
  QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
  // Plain text, so any markup in the details shows as written instead of being rendered.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace kestrum
