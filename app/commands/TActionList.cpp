/*
 * Keeps the window's commands and their pictures in one place. TKestrumAction appends itself on
 * construction. The program sets the hook members so that commands can resolve pictures, fetch a
 * context and report failures.
 */
#include "commands/TActionList.h"

#include <QAction>
#include <QtDebug>

#include "commands/TKestrumAction.h"

namespace kestrum {

TActionList::TActionList(QObject* parent) : QObject(parent) {}

// The list becomes the QObject parent and deletes the action with itself. The destroyed connection
// drops the pointer, so a deleted action never stays in actions_.
void TActionList::Add(QAction* action) {
  action->setParent(this);
  actions_.append(action);
  connect(action, &QObject::destroyed, this, [this, action] { actions_.removeAll(action); });
}

TKestrumAction* TActionList::FindCommand(const QString& id) const {
  if (id.isEmpty()) return nullptr;
  TKestrumAction* found = nullptr;
  // The whole list is scanned and each later match replaces the earlier one, so the last command
  // with the ID wins.
  for (QAction* action : actions_) {
    auto* command = qobject_cast<TKestrumAction*>(action);
    if (command && command->ID() == id) found = command;
  }
  return found;
}

int TActionList::AddImage(const QIcon& icon) {
  images_.append(icon);
  // The first image gets index 0, the next 1, and so on.
  return static_cast<int>(images_.size()) - 1;
}

QIcon TActionList::ResolveImage(std::uint32_t bitmap, bool internal) const {
  // A kapi::Error is raised so that the plugin call fails instead of getting an empty icon.
  if (!ImageResolver) throw kapi::Error("The program has no pictures for commands");
  return ImageResolver(bitmap, internal);
}

void TActionList::UpdateAll() {
  // A copy: an update handler may add commands.
  const QList<QAction*> actions = actions_;
  for (QAction* action : actions)
    if (auto* command = qobject_cast<TKestrumAction*>(action)) command->Update();
}

void TActionList::Report(const QString& message) const {
  if (ReportError)
    ReportError(message);
  else
    qWarning().noquote() << message;
}

}  // namespace kestrum
