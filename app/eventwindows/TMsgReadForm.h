// The message reading window: who sent it and when it was read, the message, and "Reply",
// "Read Next >>" and "Close". Also the base of the subscription request window's look.
#pragma once

#include <memory>

#include "eventwindows/EventWindowViews.h"
#include "eventwindows/TEventReadForm.h"

namespace Ui {
class TMsgReadForm;
}

namespace kestrum {

class TMsgReadForm final : public TEventReadForm, public ReadWindowView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TMsgReadForm";

  explicit TMsgReadForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TMsgReadForm() override;

  void ShowContent(const ReadWindowContent& content) override;
  void SetReadNextVisible(bool visible) override;
  void CloseWindow() override { close(); }
  void BringToFront() override { RaiseAndActivate(); }

 signals:
  void replyClicked();
  void readNextClicked();

 private:
  std::unique_ptr<Ui::TMsgReadForm> ui_;
};

}  // namespace kestrum
