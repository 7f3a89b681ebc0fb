/*
 * Implements EventHistoryView on a five-column table. ShowRows rebuilds every row from HistoryRow
 * values, with icon cells for type and direction, and the row delegate wraps the text column. The
 * caption from SetCaption is kept and set again after the base class handles show and language
 * change, so the run-time title stays. Double clicks are passed on as itemActivated with the row
 * number.
 */
#include "historywindows/THistoryForm.h"

#include "historywindows/ReadOnlyCell.h"

#include "historywindows/HistoryRowDelegate.h"
#include "ui_THistoryForm.h"

#include <QEvent>
#include <QHeaderView>
#include <QPalette>

namespace kestrum {

namespace {

constexpr int kIconColumnWidth = 24;

// Icon cells have no text, so the icon id is set as accessible text to name the cell.
QTableWidgetItem* IconCell(const QIcon& icon, const QString& accessibleText) {
  auto* item = ReadOnlyCell({});
  if (!icon.isNull()) item->setIcon(icon);
  item->setData(Qt::AccessibleTextRole, accessibleText);
  return item;
}

}  // namespace

THistoryForm::THistoryForm(WindowGeometryStore* geometryStore, IconSource icons, QWidget* parent)
    : TLocalForm(QString::fromLatin1(kFormName), geometryStore, parent),
      ui_(std::make_unique<Ui::THistoryForm>()),
      icons_(std::move(icons)) {
  ui_->setupUi(this);
  QTableWidget* list = ui_->lstEvents;
  QPalette colours = list->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::AlternateBase, QColor(0xA6, 0xCA, 0xF0));
  colours.setColor(QPalette::Text, Qt::black);
  colours.setColor(QPalette::HighlightedText, Qt::white);
  list->setPalette(colours);
  // The delegate is parented to the table, which deletes it.
  list->setItemDelegate(new HistoryRowDelegate(kTextColumn, list));
  QHeaderView* header = list->horizontalHeader();
  header->setHighlightSections(false);
  // These two columns hold only icons, so they are fixed at the icon width and cannot be resized
  // by the user.
  header->setSectionResizeMode(kTypeColumn, QHeaderView::Fixed);
  header->setSectionResizeMode(kDirectionColumn, QHeaderView::Fixed);
  header->resizeSection(kTypeColumn, kIconColumnWidth);
  header->resizeSection(kDirectionColumn, kIconColumnWidth);
  // Room for a whole time stamp; the cell's margins take a little more than the text.
  header->resizeSection(kTimeColumn, list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16);
  header->resizeSection(kContactColumn, 120);
  // A wider text column wraps differently: the rows follow.
  connect(header, &QHeaderView::sectionResized, list, [list] { list->resizeRowsToContents(); });
  connect(list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit itemActivated(row); });
}

THistoryForm::~THistoryForm() { blockSignals(true); }

QTableWidget* THistoryForm::List() const { return ui_->lstEvents; }

void THistoryForm::SetCaption(const QString& caption) {
  caption_ = caption;
  setWindowTitle(caption);
}

void THistoryForm::ShowRows(const std::vector<HistoryRow>& rows) {
  QTableWidget* list = ui_->lstEvents;
  // Updates are off during the rebuild, so the table is painted once, after all rows and their
  // heights are set.
  list->setUpdatesEnabled(false);
  list->clearContents();
  list->setRowCount(static_cast<int>(rows.size()));
  const QIcon incoming = icons_ ? icons_(QStringLiteral("historyfrom")) : QIcon();
  const QIcon outgoing = icons_ ? icons_(QStringLiteral("historyto")) : QIcon();
  for (int r = 0; r < list->rowCount(); ++r) {
    const HistoryRow& row = rows[static_cast<std::size_t>(r)];
    // The type icon is looked up per row by its type id; the two direction icons were looked up
    // once above.
    list->setItem(r, kTypeColumn, IconCell(icons_ ? icons_(row.typeId) : QIcon(), row.typeId));
    list->setItem(r, kTimeColumn, ReadOnlyCell(row.time));
    list->setItem(r, kDirectionColumn,
                  IconCell(row.outgoing ? outgoing : incoming,
                           row.outgoing ? QStringLiteral("historyto") : QStringLiteral("historyfrom")));
    list->setItem(r, kContactColumn, ReadOnlyCell(row.name));
    list->setItem(r, kTextColumn, ReadOnlyCell(row.text));
  }
  // Row heights come from the wrapped text plus the delegate's gap, so this runs only after every
  // cell is filled.
  list->resizeRowsToContents();
  list->setUpdatesEnabled(true);
}

void THistoryForm::showEvent(QShowEvent* event) {
  TLocalForm::showEvent(event);
  if (!caption_.isEmpty()) setWindowTitle(caption_);
}

void THistoryForm::changeEvent(QEvent* event) {
  TLocalForm::changeEvent(event);
  if (event->type() == QEvent::LanguageChange && !caption_.isEmpty()) setWindowTitle(caption_);
}

}  // namespace kestrum
