// "Message Encryption": the ways a message can be encrypted, one to choose, and whether it
// becomes the default. Widgets only: "Ok" reports the row and the check box, the controller
// decides. Opened without a nested event loop.
#pragma once

#include <QIcon>

#include <memory>
#include <vector>

#include "sending/EncryptionPickerController.h"
#include "widgets/TLocalForm.h"

namespace Ui {
class TEncryptionPickerForm;
}

namespace kestrum {

class TEncryptionPickerForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TEncryptionPickerForm";

  explicit TEncryptionPickerForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TEncryptionPickerForm() override;

  // One row per entry, icons by row (none when the list is shorter), selected preselected.
  void SetRows(const std::vector<EncryptionRow>& rows, const std::vector<QIcon>& icons, int selected);
  int SelectedRow() const;
  bool MakeDefault() const;

 signals:
  void okClicked(int row, bool makeDefault);

 private:
  std::unique_ptr<Ui::TEncryptionPickerForm> ui_;
};

}  // namespace kestrum
