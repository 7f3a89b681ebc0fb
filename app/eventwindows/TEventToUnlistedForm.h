// "Send Event to Unlisted Contact": an event type the user may start and a Jabber ID typed in.
// Opened without a nested event loop; "Ok" asks the controller, which accepts or complains.
#pragma once

#include <memory>

#include "eventwindows/EventWindowViews.h"
#include "widgets/TLocalForm.h"

namespace Ui {
class TEventToUnlistedForm;
}

namespace kestrum {

class TEventToUnlistedForm final : public TLocalForm, public UnlistedEventView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TEventToUnlistedForm";

  explicit TEventToUnlistedForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TEventToUnlistedForm() override;

  void SetTypes(const std::vector<SendableType>& types, int selected) override;
  void ShowInvalidJID(const QString& text) override;
  void Accept() override { close(); }
  // Icons of the type list, by type ID.
  void SetTypeIcon(int index, const QIcon& icon);

 signals:
  void okClicked(const QString& typeId, const QString& jid);

 private:
  std::unique_ptr<Ui::TEventToUnlistedForm> ui_;
};

}  // namespace kestrum
