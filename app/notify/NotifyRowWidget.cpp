/*
 * Paints one visible notice row from its shared entry. It fills a background chosen by the entry's
 * hot state, draws the icon, and draws the text on one line in the entry's colour, bold when it is
 * the newest, elided to the row's width. The controller sets the hot state; the row only reads it.
 */
#include "notify/NotifyRowWidget.h"

#include <QPainter>

namespace kestrum {

namespace {
const QColor kRowBackground{0xF1, 0xF1, 0xF1};
const QColor kHotBackground{0xA6, 0xCA, 0xF0};
}  // namespace

NotifyRowWidget::NotifyRowWidget(QWidget* parent) : QWidget(parent) {
  // Clicks and moves fall through to the window, which does the hit tests.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void NotifyRowWidget::SetEntry(const NotifyEntry& entry, bool newest) {
  entry_ = entry;
  newest_ = newest;
  const QString name = entry ? entry->text : QString();
  // The accessible name is set only when it changes.
  if (accessibleName() != name) setAccessibleName(name);
  update();
}

QFont NotifyRowWidget::RowFont() const {
  QFont f = font();
  // Bold for the newest, matching how the controller measures that row's width.
  f.setBold(newest_);
  return f;
}

QString NotifyRowWidget::ShownText() const {
  if (!entry_) return {};
  // One line: a line break from a peer does not make the row taller.
  QString line = entry_->text;
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  // Widths below kTextLeft clamp to 0 rather than a negative elide width.
  return QFontMetrics(RowFont()).elidedText(line, Qt::ElideRight, std::max(0, width() - kTextLeft));
}

void NotifyRowWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool hot = entry_ && entry_->Hot();
  painter.fillRect(rect(), hot ? kHotBackground : kRowBackground);
  if (!entry_) return;
  if (!entry_->icon.isNull()) painter.drawPixmap(kIconLeft, 1, entry_->icon.pixmap(16, 16));
  painter.setFont(RowFont());
  painter.setPen(entry_->colour);
  // drawText never reads markup or mnemonics: peer text stays as it is.
  const QRect textRect(kTextLeft, 2, std::max(0, width() - kTextLeft), height() - 2);
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ShownText());
}

}  // namespace kestrum
