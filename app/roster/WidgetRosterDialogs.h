// The contact lists' questions and boxes as real windows: message boxes opened without a
// nested event loop, "Move Contact To Group", and the desktop's web browser.
#pragma once

#include <QPointer>
#include <QWidget>

#include "roster/RosterPorts.h"

namespace kestrum {

class WidgetRosterDialogs final : public RosterDialogs {
 public:
  explicit WidgetRosterDialogs(QWidget* parent) : parent_(parent) {}

  void AskYesNo(const QString& text, std::function<void(bool yes)> answer) override;
  void Inform(const QString& text) override;
  void AskGroup(const QStringList& groups, std::function<void(const QString& group)> done) override;
  void OpenUrl(const QString& url) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace kestrum
