// The main window's action list: every user command of the window in order (built-in
// commands, commands of components, the send actions of event types) and the image list the
// actions take their pictures from.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

#include "kapi/Kapi.h"
#include "tlb/KAPI.h"

class QAction;

namespace kestrum {

class TKestrumAction;

class TActionList : public QObject {
  Q_OBJECT

 public:
  explicit TActionList(QObject* parent = nullptr);

  // Appends action and takes it over.
  void Add(QAction* action);
  const QList<QAction*>& Actions() const { return actions_; }
  // The last command with exactly this ID, or nil (an empty ID finds nothing).
  TKestrumAction* FindCommand(const QString& id) const;

  // Appends to the image list; answers the new image's index.
  int AddImage(const QIcon& icon);
  int ImageCount() const { return static_cast<int>(images_.size()); }
  QIcon Image(int index) const { return images_.value(index); }
  // The picture a plugin names: an index of the icon set's images when internal, else a
  // bitmap handle. Raises when it names no picture. Without a resolver every picture fails.
  QIcon ResolveImage(std::uint32_t bitmap, bool internal) const;

  // Runs the update handler of every command in the list.
  void UpdateAll();

  // Hooks the program sets.
  std::function<QIcon(std::uint32_t bitmap, bool internal)> ImageResolver;
  // The context handed to command targets; nil without one.
  std::function<kapi::ComPtr<IKAPICommandContext>()> CurrentContext;
  // A command target or handler failed; without it the failure goes to the Qt log.
  std::function<void(const QString& message)> ReportError;

  void Report(const QString& message) const;

 private:
  QList<QAction*> actions_;
  QList<QIcon> images_;
};

}  // namespace kestrum
