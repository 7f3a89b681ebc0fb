// "History Item": one record's text, read only, in the message font; titled with the contact
// and the time.
#pragma once

#include "historywindows/HistoryViews.h"
#include "widgets/TLocalForm.h"

#include <memory>

namespace Ui {
class THistoryItemForm;
}

namespace kestrum {

class THistoryItemForm final : public TLocalForm, public HistoryItemView {
 public:
  static constexpr const char* kFormName = "THistoryItemForm";

  explicit THistoryItemForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~THistoryItemForm() override;

  void ShowItem(const QString& caption, const QString& text, const QFont& font) override;
  QString Text() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::unique_ptr<Ui::THistoryItemForm> ui_;
  QString caption_;
};

}  // namespace kestrum
