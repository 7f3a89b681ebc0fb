// The "Emoticon Schemes" dialog: the schemes with their first pictures; "&Ok" chooses the
// selected one, a double click asks for its details. Widgets only: what the choice does is up
// to the caller (EmoticonSchemesController).
#pragma once

#include <memory>

#include "widgets/TLocalForm.h"

namespace Ui {
class TEmoticonSchemesForm;
}

namespace kestrum {

class TEmoticonSchemeList;

class TEmoticonSchemesForm : public TLocalForm {
  Q_OBJECT

 public:
  explicit TEmoticonSchemesForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TEmoticonSchemesForm() override;

  // One row per scheme; the current one selected, else the first.
  void ShowSchemes(const TEmoticonSchemeList& schemes);
  int SelectedRow() const;
  // An information box with the text as plain text.
  void ShowDetails(const QString& text);

 signals:
  void schemeChosen(int row);
  void detailsRequested(int row);

 private:
  std::unique_ptr<Ui::TEmoticonSchemesForm> ui_;
};

}  // namespace kestrum
