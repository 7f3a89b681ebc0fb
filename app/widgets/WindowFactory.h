// Windows are made through one factory: controllers ask it for a window by form name, and
// tests register fakes under the same names.
#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace kestrum {

class TLocalForm;

class WindowFactory {
 public:
  using Creator = std::function<TLocalForm*(QWidget* parent)>;

  // Replaces any creator registered under that name.
  void Register(const QString& formName, Creator creator);
  bool Knows(const QString& formName) const { return creators_.contains(formName); }
  // A new window (owned by parent, or by the caller without one); raises when the name is unknown.
  TLocalForm* Create(const QString& formName, QWidget* parent = nullptr) const;

 private:
  QHash<QString, Creator> creators_;
};

}  // namespace kestrum
