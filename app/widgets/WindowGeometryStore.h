// Where windows keep their position and size between runs, one entry per window name.
#pragma once

#include <QByteArray>
#include <QString>

namespace kestrum {

class WindowGeometryStore {
 public:
  virtual ~WindowGeometryStore() = default;
  // The saved geometry (QWidget::saveGeometry form); empty when none was saved.
  virtual QByteArray Load(const QString& windowName) const = 0;
  virtual void Save(const QString& windowName, const QByteArray& geometry) = 0;
};

// Kept in the user hive under "Software\Kestrum\Windows", beside the other per-user values the
// program keeps outside Config.xml, so the Config.xml format does not change.
class HiveWindowGeometryStore final : public WindowGeometryStore {
 public:
  QByteArray Load(const QString& windowName) const override;
  void Save(const QString& windowName, const QByteArray& geometry) override;
};

}  // namespace kestrum

namespace kestrum {

// One window's placement under a name of the caller's choosing rather than the window's own,
// so that windows of one kind keep a placement per contact.
class NamedGeometryStore final : public WindowGeometryStore {
 public:
  NamedGeometryStore(WindowGeometryStore& store, QString name) : store_(store), name_(std::move(name)) {}
  QByteArray Load(const QString&) const override { return store_.Load(name_); }
  void Save(const QString&, const QByteArray& geometry) override { store_.Save(name_, geometry); }

 private:
  WindowGeometryStore& store_;
  QString name_;
};

}  // namespace kestrum
