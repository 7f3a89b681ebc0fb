/*
 * Shows the contacts a roster exchange suggests as an unticked checklist and hands back only the
 * ticked ones. Confirm creates one self-deleting form per exchange and fills it through
 * SetSuggestions. On the confirmed signal it reads Ticked() and calls done. Ticked() depends on
 * row i of the list matching suggestions_[i]. "Cancel" closes without emitting anything, so done
 * is not called then.
 */
#include "eventwindows/TRosterExchangeForm.h"

#include "ui_TRosterExchangeForm.h"

#include "core/Localization.h"

namespace kestrum {

TRosterExchangeForm::TRosterExchangeForm(WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent),
      ui_(std::make_unique<Ui::TRosterExchangeForm>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::Window);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  // Emitted before close() so that the handler in Confirm reads the ticks while the form is still
  // open.
  connect(ui_->btnAdd, &QPushButton::clicked, this, [this] {
    emit confirmed();
    close();
  });
}

TRosterExchangeForm::~TRosterExchangeForm() = default;

void TRosterExchangeForm::SetSuggestions(const QString& from, const std::vector<RosterSuggestion>& suggestions) {
  suggestions_ = suggestions;
  ui_->spc_Intro->setText(LocalizedFormat(QStringLiteral("SRosterExchangeIntro"), {from}));
  ui_->lstItems->clear();
  for (const auto& suggestion : suggestions) {
    // A suggestion whose name equals its JID shows the JID once; otherwise it shows as "name
    // (jid)".
    const QString text = suggestion.name == suggestion.jid
                             ? suggestion.jid
                             : QStringLiteral("%1 (%2)").arg(suggestion.name, suggestion.jid);
    auto* item = new QListWidgetItem(text, ui_->lstItems);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

std::vector<RosterSuggestion> TRosterExchangeForm::Ticked() const {
  std::vector<RosterSuggestion> ticked;
  for (int i = 0; i < ui_->lstItems->count() && i < static_cast<int>(suggestions_.size()); ++i)
    if (ui_->lstItems->item(i)->checkState() == Qt::Checked)
      ticked.push_back(suggestions_[static_cast<std::size_t>(i)]);
  return ticked;
}

void RosterExchangeWindows::Confirm(const QString& from, const std::vector<RosterSuggestion>& suggestions,
                                    std::function<void(std::vector<RosterSuggestion>)> done) {
  auto* form = new TRosterExchangeForm(geometry_);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->SetSuggestions(from, suggestions);
  // The form is the context, so the connection ends with the form. Pressing "Add" with nothing
  // ticked does not call done, which is the same as cancelling.
  QObject::connect(form, &TRosterExchangeForm::confirmed, form, [form, done = std::move(done)] {
    const auto ticked = form->Ticked();
    if (!ticked.empty()) done(ticked);
  });
  form->show();
}

}  // namespace kestrum
