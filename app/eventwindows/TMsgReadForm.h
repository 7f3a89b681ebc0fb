// The message reading window: who sent it and when it was read, the message, and "Reply",
// "Read Next >>" and "Close". Also the base of the subscription request window's look.
#pragma once

#include <memory>

#include "eventwindows/EventWindowViews.h"
#include "widgets/TLocalForm.h"

namespace Ui {
class TMsgReadForm;
}

namespace kestrum {

class TMsgReadForm final : public TLocalForm, public ReadWindowView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TMsgReadForm";

  explicit TMsgReadForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TMsgReadForm() override;

  void ShowContent(const ReadWindowContent& content) override;
  void SetReadNextVisible(bool visible) override;
  void CloseWindow() override { close(); }
  void BringToFront() override;

 signals:
  void replyClicked();
  void readNextClicked();
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::unique_ptr<Ui::TMsgReadForm> ui_;
  QString caption_;
};

}  // namespace kestrum
