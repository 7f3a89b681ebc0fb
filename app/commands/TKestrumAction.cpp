/*
 * Runs a command through a plugin target when one is set, and otherwise through the
 * executeRequested and updateRequested signals. Execute always calls Update first. Errors from a
 * target are caught and sent to the owning list's Report, so they never escape into Qt's event
 * loop.
 */
#include "commands/TKestrumAction.h"

#include <exception>

#include "commands/KAPICommand.h"
#include "commands/TActionList.h"
#include "kapi/QtString.h"

namespace kestrum {

TKestrumAction::TKestrumAction(const QString& id, const QString& caption, TActionList& list)
    : QAction(caption), list_(list), id_(id), command_(kapi::Make<TKAPICommand>(this)) {
  list.Add(this);
  connect(this, &QAction::triggered, this, &TKestrumAction::Execute);
  // Enable changes are ignored while the action is hidden, so the state stored by
  // SetCommandEnabled survives until the action shows again.
  connect(this, &QAction::enabledChanged, this, [this](bool enabled) {
    if (isVisible()) enabled_ = enabled;
  });
}

void TKestrumAction::SetCommandEnabled(bool enabled) {
  enabled_ = enabled;
  setEnabled(enabled);
}

TKestrumAction::~TKestrumAction() = default;

IKAPICommand* TKestrumAction::Command() const { return command_.Get(); }

void TKestrumAction::SetImageIndex(int index) {
  imageIndex_ = index;
  // A negative index clears the icon. An index past the image list gives a null QIcon through
  // Image().
  setIcon(index >= 0 ? list_.Image(index) : QIcon());
}

kapi::ComPtr<IKAPICommandContext> TKestrumAction::Context() const {
  return list_.CurrentContext ? list_.CurrentContext() : kapi::ComPtr<IKAPICommandContext>();
}

void TKestrumAction::Execute() {
  // Refreshing first means a command that was disabled since the menu was drawn does not run.
  Update();
  if (!isEnabled()) return;
  if (!target_) {
    emit executeRequested();
    return;
  }
  // A plugin failing must not take the event loop with it: its failure is reported.
  try {
    const kapi::BStr id = kapi::ToBStr(id_);
    // This reference keeps the target alive even if OnExecute swaps itself out through
    // SetCommandTarget.
    const kapi::ComPtr<IKAPICommandTarget> target = target_;  // the target may replace itself
    kapi::Check(target->OnExecute(id.Get(), Context().Get()));
  } catch (const std::exception& e) {
    list_.Report(QStringLiteral("Command %1 failed: %2").arg(id_, QString::fromUtf8(e.what())));
  }
}

void TKestrumAction::Update() {
  if (!target_) {
    emit updateRequested();
    return;
  }
  try {
    const kapi::BStr id = kapi::ToBStr(id_);
    const kapi::ComPtr<IKAPICommandTarget> target = target_;
    // A target that leaves the status alone keeps the state the command has.
    std::int32_t status = (CommandEnabled() ? kcsEnabled : 0) | (isVisible() ? kcsVisible : 0);
    // For example, an enabled, visible command starts as kcsEnabled|kcsVisible. A target that
    // clears kcsEnabled gets the command disabled but still shown.
    kapi::Check(target->OnQueryStatus(id.Get(), Context().Get(), &status));
    setVisible((status & kcsVisible) != 0);
    SetCommandEnabled((status & kcsEnabled) != 0);
  } catch (const std::exception& e) {
    list_.Report(QStringLiteral("Command %1 failed to report its state: %2").arg(id_, QString::fromUtf8(e.what())));
  }
}

}  // namespace kestrum
