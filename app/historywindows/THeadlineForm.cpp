/*
 * Implements HeadlinesView on a table and a plain text box. The controller calls ShowRows,
 * ShowRowRead and ShowBody. The form turns the table's selection changes and double clicks into
 * rowSelected and itemActivated row numbers for the controller. A row is drawn bold while unread
 * by setting the font of each of its cells.
 */
#include "historywindows/THeadlineForm.h"

#include "historywindows/ReadOnlyCell.h"

#include "ui_THeadlineForm.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

namespace kestrum {

THeadlineForm::THeadlineForm(WindowGeometryStore* geometryStore, IconSource icons, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent),
      ui_(std::make_unique<Ui::THeadlineForm>()),
      icons_(std::move(icons)) {
  ui_->setupUi(this);
  QTableWidget* list = ui_->lstHeadlines;
  list->horizontalHeader()->setHighlightSections(false);
  // Room for the icon and a whole time stamp in bold, as unread rows draw it.
  QFont bold = list->font();
  bold.setBold(true);
  list->horizontalHeader()->resizeSection(0,
                                          QFontMetrics(bold).horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) +
                                              list->style()->pixelMetric(QStyle::PM_SmallIconSize) + 32);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  ui_->splMain->setStretchFactor(0, 2);
  ui_->splMain->setStretchFactor(1, 1);
  connect(list, &QTableWidget::itemSelectionChanged, this, [this, list] {
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    // The first selected cell's row is sent; an empty selection sends -1, which the controller
    // takes as no selection.
    emit rowSelected(selected.isEmpty() ? -1 : selected.first()->row());
  });
  connect(list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit itemActivated(row); });
}

// Blocking signals keeps the form from emitting rowSelected or itemActivated while its children
// are being destroyed.
THeadlineForm::~THeadlineForm() { blockSignals(true); }

QTableWidget* THeadlineForm::List() const { return ui_->lstHeadlines; }
QPlainTextEdit* THeadlineForm::Body() const { return ui_->txtBody; }

void THeadlineForm::SetBodyFont(const QFont& font) { ui_->txtBody->setFont(font); }

void THeadlineForm::ShowRows(const std::vector<HeadlineRow>& rows) {
  QTableWidget* list = ui_->lstHeadlines;
  // No selection changes are emitted while the table is cleared and refilled; the controller's
  // Refresh resets its own selection instead.
  const QSignalBlocker quiet(list);
  list->clearContents();
  list->setRowCount(static_cast<int>(rows.size()));
  // Looked up once for all rows; a missing icon source or a null icon leaves the cells without
  // one.
  const QIcon icon = icons_ ? icons_(QString::fromLatin1(kIconId)) : QIcon();
  for (int r = 0; r < list->rowCount(); ++r) {
    const HeadlineRow& row = rows[static_cast<std::size_t>(r)];
    QTableWidgetItem* received = ReadOnlyCell(row.received);
    if (!icon.isNull()) received->setIcon(icon);
    list->setItem(r, 0, received);
    list->setItem(r, 1, ReadOnlyCell(row.subject));
    SetRowBold(r, !row.read);
  }
}

void THeadlineForm::ShowRowRead(int row) { SetRowBold(row, false); }

void THeadlineForm::SetRowBold(int row, bool bold) {
  for (int column = 0; column < ui_->lstHeadlines->columnCount(); ++column) {
    QTableWidgetItem* item = ui_->lstHeadlines->item(row, column);
    if (!item) continue;
    // Starts from the table's font each time, so only the weight differs from the other rows.
    QFont font = ui_->lstHeadlines->font();
    font.setBold(bold);
    item->setFont(font);
  }
}

void THeadlineForm::ShowBody(const QString& text) { ui_->txtBody->setPlainText(text); }

void THeadlineForm::OpenLink(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace kestrum
