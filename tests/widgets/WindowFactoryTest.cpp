/*
 * Tests the registry that maps a form name to a creator. An unknown name throws invalid_argument,
 * and a registered creator receives the parent passed to Create. Registering the same name again
 * replaces the creator, and a creator that returns null makes Create throw runtime_error.
 */
#include "widgets/WindowFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "widgets/TLocalForm.h"

using namespace kestrum;

namespace {

using kestrum::TLocalForm;
using kestrum::WindowFactory;

TEST(WindowFactory, MakesTheRegisteredWindowAndTheLastRegistrationWins) {
  WindowFactory factory;
  EXPECT_FALSE(factory.Knows(QStringLiteral("TChatForm")));
  EXPECT_THROW(factory.Create(QStringLiteral("TChatForm")), std::invalid_argument);

  factory.Register(QStringLiteral("TChatForm"),
                   [](QWidget* parent) { return new TLocalForm(QStringLiteral("TChatForm"), nullptr, parent); });
  QWidget owner;
  // The form is parented to owner, and Qt deletes it together with owner when the test ends.
  TLocalForm* made = factory.Create(QStringLiteral("TChatForm"), &owner);
  EXPECT_EQ(made->FormName(), "TChatForm");
  EXPECT_EQ(made->parentWidget(), &owner);

  // A test substitutes its fake under the same name.
  int fakes = 0;
  factory.Register(QStringLiteral("TChatForm"), [&](QWidget* parent) {
    ++fakes;
    return new TLocalForm(QStringLiteral("FakeChat"), nullptr, parent);
  });
  // This form has no parent, so the unique_ptr owns it and deletes it.
  const std::unique_ptr<TLocalForm> fake(factory.Create(QStringLiteral("TChatForm")));
  EXPECT_EQ(fake->FormName(), "FakeChat");
  // Only the second creator ran for this Create, so the replaced creator is not called alongside
  // it.
  EXPECT_EQ(fakes, 1);
}

TEST(WindowFactory, ACreatorThatMakesNothingIsAnError) {
  WindowFactory factory;
  factory.Register(QStringLiteral("TBroken"), [](QWidget*) -> TLocalForm* { return nullptr; });
  EXPECT_THROW(factory.Create(QStringLiteral("TBroken")), std::runtime_error);
}

}  // namespace
