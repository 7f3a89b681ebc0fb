// An action of the main window's action list that plugins can reach as a command: it carries
// an ID, a description and, for commands of components, the target that does the work.
#pragma once

#include <QAction>
#include <QString>

#include <cstdint>

#include "kapi/Kapi.h"
#include "tlb/KAPI.h"

namespace kestrum {

class TActionList;
class TKAPICommand;

class TKestrumAction : public QAction {
  Q_OBJECT

 public:
  // Appends itself to list, which owns it.
  TKestrumAction(const QString& id, const QString& caption, TActionList& list);
  ~TKestrumAction() override;

  const QString& ID() const { return id_; }
  const QString& Description() const { return description_; }
  void SetDescription(const QString& text) { description_ = text; }
  std::uint32_t Bitmap() const { return bitmap_; }
  void SetBitmap(std::uint32_t bitmap) { bitmap_ = bitmap; }
  IKAPICommandTarget* CommandTarget() const { return target_.Get(); }
  void SetCommandTarget(IKAPICommandTarget* target) { target_ = target; }
  int ImageIndex() const { return imageIndex_; }
  // Enabled as plugins see it. Qt disables a hidden action; the command keeps the state it
  // was given, to show again when it becomes visible.
  bool CommandEnabled() const { return isVisible() ? isEnabled() : enabled_; }
  void SetCommandEnabled(bool enabled);
  void SetImageIndex(int index);

  // This action as plugins see it: the same object every time.
  IKAPICommand* Command() const;

  // Updates, then, when still enabled, hands the command to its target or, without one,
  // emits executeRequested. Triggering the action (a menu item chosen) lands here.
  void Execute();
  // With a target, asks it for the state; without one, emits updateRequested.
  void Update();

 signals:
  // The action's own handlers, for actions without a target (all built-in ones).
  void executeRequested();
  void updateRequested();

 private:
  kapi::ComPtr<IKAPICommandContext> Context() const;

  TActionList& list_;
  kapi::ComPtr<IKAPICommandTarget> target_;
  QString id_;
  QString description_;
  std::uint32_t bitmap_ = 0;
  int imageIndex_ = -1;
  bool enabled_ = true;
  kapi::ComPtr<TKAPICommand> command_;
};

}  // namespace kestrum
