/*
 * Builds the contact picker: one checkable row per roster item, labelled with name and bare JID,
 * sorted by label, with select all and select none buttons. Each row keeps its index into items_,
 * so sorting never breaks the link back to its roster item. OK, Cancel and a close by the window
 * frame all end in done, called at most once: with the ticked items on OK, and with none
 * otherwise.
 */
#include "roster/TfrmContactPicker.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "roster/RosterContactItem.h"

namespace kestrum {

TfrmContactPicker::TfrmContactPicker(const QString& instruction, Items items, std::function<void(const Items&)> done,
                                     QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), nullptr, parent),
      items_(std::move(items)),
      done_(std::move(done)),
      list_(new QListWidget(this)),
      ok_(new QPushButton(tr("&Ok"), this)) {
  setWindowFlag(Qt::Dialog);
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Contact Picker"));
  auto* text = new QLabel(instruction, this);
  text->setObjectName(QStringLiteral("lblInstruction"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  list_->setObjectName(QStringLiteral("lstContacts"));
  list_->setAccessibleName(tr("Contacts"));
  list_->setSortingEnabled(true);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const RosterContactItem row(items_[i]);
    auto* entry = new QListWidgetItem(row.Name() + QStringLiteral(" <") + row.BareJid() + QLatin1Char('>'));
    // Rows can be ticked but not selected, so only the check state carries the choice.
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    // The index is stored because the sorted list reorders rows, so a row's position no longer
    // matches items_.
    entry->setData(Qt::UserRole, static_cast<int>(i));
    list_->addItem(entry);
  }
  auto* all = new QPushButton(tr("Select &All"), this);
  all->setObjectName(QStringLiteral("btnSelectAll"));
  auto* none = new QPushButton(tr("Select &None"), this);
  none->setObjectName(QStringLiteral("btnSelectNone"));
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  ok_->setObjectName(QStringLiteral("btnOk"));
  for (QPushButton* button : {all, none, cancel, ok_})
    button->setAccessibleName(button->text().remove(QLatin1Char('&')));
  auto* row = new QHBoxLayout;
  row->addWidget(all);
  row->addWidget(none);
  row->addStretch();
  row->addWidget(ok_);
  row->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(list_);
  layout->addLayout(row);
  auto tickAll = [this](Qt::CheckState state) {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(state);
  };
  connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Checked); });
  connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Unchecked); });
  // setCheckState also emits itemChanged, so select all and select none update OK as well.
  connect(list_, &QListWidget::itemChanged, this, [this] { UpdateOk(); });
  connect(ok_, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(cancel, &QPushButton::clicked, this, [this] { Finish(false); });
  // OK starts disabled because nothing is ticked yet; with no items it can never be enabled.
  UpdateOk();
  resize(320, 360);
}

void TfrmContactPicker::UpdateOk() {
  bool any = false;
  // The loop stops at the first ticked row.
  for (int i = 0; i < list_->count() && !any; ++i) any = list_->item(i)->checkState() == Qt::Checked;
  ok_->setEnabled(any);
}

void TfrmContactPicker::Finish(bool accepted) {
  Items chosen;
  // The chosen items come out in the list's sorted order, not in the order they were given.
  if (accepted)
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->checkState() == Qt::Checked)
        chosen.push_back(items_[list_->item(i)->data(Qt::UserRole).toInt()]);
  // done_ is cleared before it is called, so the closeEvent that close() sets off below finds it
  // empty and doesn't report a second, empty choice.
  if (auto done = std::exchange(done_, nullptr)) done(chosen);
  close();
}

void TfrmContactPicker::closeEvent(QCloseEvent* event) {
  // Closed by its frame: as Cancel.
  if (auto done = std::exchange(done_, nullptr)) done({});
  TLocalForm::closeEvent(event);
}

}  // namespace kestrum
