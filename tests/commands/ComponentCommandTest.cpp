// A real component, loaded through the plugin API, adds a command to the main menu; choosing
// the menu entry reaches the component.
#include <QMenu>

#include "CommandsFixture.h"

using namespace kestrum;
using namespace kestrum::test;

namespace {

class ComponentCommandTest : public CommandsFixture {
 protected:
  ComponentCommandTest() {
    // The registry file names the test component's library and its display name under one key, so
    // LoadComponents finds exactly one component to load.
    home_.WriteFile(QStringLiteral("config/Kestrum/registry.ini"),
                    QByteArray("[Software]\nKestrum\\Components\\KestrumTest.Commands\\Library=\"") +
                        TEST_COMMAND_COMPONENT + "\"\nKestrum\\Components\\KestrumTest.Commands\\Name=\"Commands\"\n");
    // Every log line from the component lands in log_, which is how the test sees that OnInit and
    // later OnExecute reached the component.
    services_->OnLogMessage = [this](const QString& line) { log_.push_back(line); };
  }
  std::vector<QString> log_;
};

TEST_F(ComponentCommandTest, ComponentCommandInTheMainMenuReachesTheComponent) {
  services_->LoadComponents();
  ASSERT_EQ(services_->Components().size(), 1u);
  ASSERT_EQ(services_->Components()[0].LoadStatus, lsLoaded) << services_->Components()[0].LoadError.toStdString();
  services_->InitComponents();
  ASSERT_EQ(log_, std::vector<QString>{"OnInit"});

  // After InitComponents, the component's command sits as the last action of the main menu.
  QAction* entry = m_.Main->actions().last();
  EXPECT_EQ(entry->text(), "Say Hello");
  Open(m_.Main);
  ASSERT_TRUE(entry->isEnabled() && entry->isVisible());
  entry->trigger();
  // The log line from the component names the command it ran, KestrumTest.Hello.
  EXPECT_EQ(log_.back(), "OnExecute KestrumTest.Hello general");
}

}  // namespace
