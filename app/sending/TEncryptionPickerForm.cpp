/*
 * Builds the picker's widgets from the generated UI and turns their clicks into the okClicked
 * signal. The form stores no choice of its own: SelectedRow and MakeDefault read the widgets
 * directly.
 */
#include "sending/TEncryptionPickerForm.h"

#include "ui_TEncryptionPickerForm.h"

namespace kestrum {

TEncryptionPickerForm::TEncryptionPickerForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent),
      ui_(std::make_unique<Ui::TEncryptionPickerForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Dialog);
  // With a parent the form is modal only to that window, so other top-level windows stay usable.
  // Without a parent it blocks the whole application.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->btnOk, &QPushButton::clicked, this, [this] { emit okClicked(SelectedRow(), MakeDefault()); });
  // A double click presses Ok, so the choice goes out through the same okClicked path.
  connect(ui_->lstMethods, &QListWidget::itemDoubleClicked, ui_->btnOk, &QPushButton::click);
}

TEncryptionPickerForm::~TEncryptionPickerForm() = default;

void TEncryptionPickerForm::SetRows(const std::vector<EncryptionRow>& rows, const std::vector<QIcon>& icons,
                                    int selected) {
  ui_->lstMethods->clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* item = new QListWidgetItem(rows[i].name, ui_->lstMethods);
    if (i < icons.size()) item->setIcon(icons[i]);
  }
  ui_->lstMethods->setCurrentRow(selected);
}

int TEncryptionPickerForm::SelectedRow() const { return ui_->lstMethods->currentRow(); }

bool TEncryptionPickerForm::MakeDefault() const { return ui_->chkDefault->isChecked(); }

}  // namespace kestrum
