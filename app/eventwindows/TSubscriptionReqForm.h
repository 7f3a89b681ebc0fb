// The subscription request window: the request as a read window shows it, whether to add the
// contact and under which group, and "Accept" or "Deny".
#pragma once

#include <memory>

#include "eventwindows/EventWindowViews.h"
#include "eventwindows/TEventReadForm.h"

namespace Ui {
class TSubscriptionReqForm;
}

namespace kestrum {

class TSubscriptionReqForm final : public TEventReadForm, public SubscriptionWindowView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TSubscriptionReqForm";

  explicit TSubscriptionReqForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TSubscriptionReqForm() override;

  void ShowContent(const ReadWindowContent& content) override;
  void SetReadNextVisible(bool) override {}
  void CloseWindow() override { close(); }
  void BringToFront() override { RaiseAndActivate(); }
  void SetGroups(const QStringList& groups) override;
  void SetAddToList(bool checked, bool enabled) override;

 signals:
  void acceptClicked(bool addToList, const QString& group);
  void denyClicked();

 private:
  std::unique_ptr<Ui::TSubscriptionReqForm> ui_;
};

}  // namespace kestrum
