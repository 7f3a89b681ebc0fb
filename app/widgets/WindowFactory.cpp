/*
 * Keeps one creator per form name in a hash and calls it on demand; an unknown name or a null
 * result becomes an exception.
 */
#include "widgets/WindowFactory.h"

#include <stdexcept>

#include "widgets/TLocalForm.h"

namespace kestrum {

void WindowFactory::Register(const QString& formName, Creator creator) {
  creators_.insert(formName, std::move(creator));
}

TLocalForm* WindowFactory::Create(const QString& formName, QWidget* parent) const {
  const auto it = creators_.constFind(formName);
  if (it == creators_.cend()) throw std::invalid_argument("No window is registered as " + formName.toStdString());
  TLocalForm* window = (*it)(parent);
  // A creator that returns null counts as an error rather than being handed on.
  if (!window) throw std::runtime_error("The creator of " + formName.toStdString() + " made no window");
  return window;
}

}  // namespace kestrum
