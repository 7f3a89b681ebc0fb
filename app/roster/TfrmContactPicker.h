// "Contact Picker": a sorted check list of contacts ("Name <bare JID>") with select all/none;
// OK only while something is ticked. Opened without blocking; done with the ticked items, or
// with none after Cancel. Deletes itself when closed.
#pragma once

#include <functional>
#include <vector>

#include "Kestrum_TLB.h"
#include "kapi/ComPtr.h"
#include "widgets/TLocalForm.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kestrum {

class TfrmContactPicker final : public TLocalForm {
 public:
  static constexpr const char* kFormName = "TfrmContactPicker";
  using Items = std::vector<kapi::ComPtr<IJabberRosterItem>>;

  TfrmContactPicker(const QString& instruction, Items items, std::function<void(const Items&)> done,
                    QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Finish(bool accepted);
  void UpdateOk();

  Items items_;
  std::function<void(const Items&)> done_;
  QListWidget* list_;
  QPushButton* ok_;
};

}  // namespace kestrum
