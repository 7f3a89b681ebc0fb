// "Headlines": received time and subject per headline, unread ones bold, the selected
// headline's text below the list.
#pragma once

#include "historywindows/HistoryViews.h"
#include "historywindows/IconSource.h"
#include "widgets/TLocalForm.h"

#include <memory>

class QPlainTextEdit;
class QTableWidget;

namespace Ui {
class THeadlineForm;
}

namespace kestrum {

class THeadlineForm final : public TLocalForm, public HeadlinesView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "THeadlineForm";
  static constexpr const char* kIconId = "Kestrum.Headline";

  THeadlineForm(WindowGeometryStore* geometryStore, IconSource icons, QWidget* parent = nullptr);
  ~THeadlineForm() override;

  void ShowRows(const std::vector<HeadlineRow>& rows) override;
  void ShowRowRead(int row) override;
  void ShowBody(const QString& text) override;
  // Through QDesktopServices::openUrl, the desktop's handler for the scheme.
  void OpenLink(const QUrl& url) override;

  void SetBodyFont(const QFont& font);
  QTableWidget* List() const;
  QPlainTextEdit* Body() const;

 signals:
  void rowSelected(int row);  // -1 when nothing is selected
  void itemActivated(int row);

 private:
  void SetRowBold(int row, bool bold);

  std::unique_ptr<Ui::THeadlineForm> ui_;
  IconSource icons_;
};

}  // namespace kestrum
