// One visible row of the notice window: a child that paints its entry (icon, plain text in the
// entry's colour, bold for the newest) and carries the entry's text as its accessible name.
// Mouse input passes through to the window, which does the hit tests.
#pragma once

#include <QWidget>

#include "notify/TNotifyItem.h"

namespace kestrum {

class NotifyRowWidget : public QWidget {
 public:
  static constexpr int kIconLeft = 4;  // window x 5, less the frame the row starts after
  static constexpr int kTextLeft = 29;

  explicit NotifyRowWidget(QWidget* parent);

  void SetEntry(const NotifyEntry& entry, bool newest);
  const NotifyEntry& Entry() const { return entry_; }
  bool Newest() const { return newest_; }
  // The text as drawn: elided to the row.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont RowFont() const;

  NotifyEntry entry_;
  bool newest_ = false;
};

}  // namespace kestrum
