// The "Event History" window: one row per record (type icon, date and time, direction icon,
// contact, wrapped text), odd rows sky blue. A double click asks for the record's window.
#pragma once

#include "historywindows/HistoryViews.h"
#include "historywindows/IconSource.h"
#include "widgets/TLocalForm.h"

#include <memory>

class QTableWidget;

namespace Ui {
class THistoryForm;
}

namespace kestrum {

class THistoryForm final : public TLocalForm, public EventHistoryView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "THistoryForm";
  enum Column { kTypeColumn, kTimeColumn, kDirectionColumn, kContactColumn, kTextColumn };

  THistoryForm(WindowGeometryStore* geometryStore, IconSource icons, QWidget* parent = nullptr);
  ~THistoryForm() override;

  void SetCaption(const QString& caption) override;
  void ShowRows(const std::vector<HistoryRow>& rows) override;

  QTableWidget* List() const;

 signals:
  void itemActivated(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::unique_ptr<Ui::THistoryForm> ui_;
  IconSource icons_;
  // Set at run time ("Event History: <name>"); the translator's caption must not replace it.
  QString caption_;
};

}  // namespace kestrum
