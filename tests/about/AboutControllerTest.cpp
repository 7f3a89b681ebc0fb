/*
 * Drives AboutController through a fake view that only records what it is told, over the fixture's
 * services with four component entries. The two dialog calls hand the view a callback; the view
 * keeps it, and a test plays the user's answer by calling it, or plays silence by not calling it.
 * The translator given to the controller returns its fallback, so the expected strings are the
 * controller's own English. Registry effects are checked by reading the user hive directly.
 */
#include <QSettings>

#include "AboutFixture.h"
#include "about/AboutController.h"
#include "core/Registry.h"
#include "support/QtPrinters.h"

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Each Show call stores its argument in a public field. The dialog calls only keep their callback,
// so nothing happens until the test invokes it.
class FakeAboutView final : public AboutView {
 public:
  void ShowCaption(const QString& text) override { caption = text; }
  void ShowLogo(const QPixmap& logo) override { this->logo = logo; }
  void ShowName(const QString& text) override { name = text; }
  void ShowVersion(const QString& text) override { version = text; }
  void ShowSystem(const QString& text) override { system = text; }
  void ShowAboutInfo(const QString& text) override { info = text; }
  void ShowComponentsIntro(const QString& text) override { intro = text; }
  // Rows are flattened to "Name: Yes" or "Name: No" by Loaded, so names, order and load state
  // compare as one list. The list is cleared first, so a later Show replaces the rows rather than
  // adding to them.
  void ShowComponents(const std::vector<ComponentRow>& rows) override {
    this->rows.clear();
    for (const auto& row : rows)
      this->rows << row.Name + (row.Loaded ? QStringLiteral(": Yes") : QStringLiteral(": No"));
  }
  void ShowDescription(const QString& text) override { description = text; }
  void EnableRemove(bool enabled) override { removable = enabled; }
  void ChooseComponentFile(const QString& title, std::function<void(const QString&)> chosen) override {
    fileTitle = title;
    choose = std::move(chosen);
  }
  void Confirm(const QString& question, std::function<void()> yes) override {
    this->question = question;
    confirm = std::move(yes);
  }
  void ShowInformation(const QString& text) override { messages << "info: " + text; }
  void ShowError(const QString& text) override { messages << "error: " + text; }

  QString caption, name, version, system, info, intro, description, fileTitle, question;
  QPixmap logo;
  QStringList rows, messages;
  // Starts true, so a false value shows that the controller actively disabled removal.
  bool removable = true;
  std::function<void(const QString&)> choose;
  std::function<void()> confirm;
};

class AboutControllerTest : public AboutFixture {
 protected:
  FakeAboutView view_;
  // The fixture's services are built before these members, so the controller can be given them
  // here.
  AboutController controller_{view_, *services_, [](const QString&, const QString& fallback) { return fallback; }};
  // Looks at the user hive itself, not the controller's list, so it sees only what was really
  // written or deleted.
  bool UserHiveHas(const char* progID) const {
    return Registry(Registry::Hive::User).KeyExists(QStringLiteral("Software\\Kestrum\\Components\\") + progID);
  }
};

TEST_F(AboutControllerTest, AboutPageShowsBrandingVersionAndSystem) {
  controller_.Show();
  EXPECT_EQ(view_.caption, "About Kestrum");
  EXPECT_EQ(view_.name, "Kestrum Instant Messenger");
  EXPECT_EQ(view_.version, "Version 1.3.109 (Beta)");
  EXPECT_FALSE(view_.system.isEmpty());
  EXPECT_EQ(view_.info, "A Jabber instant messaging client.");
  EXPECT_FALSE(view_.logo.isNull());
  EXPECT_EQ(view_.intro,
            "Below is a list of installed components on your Kestrum system. Components allow you to extend the "
            "functionality of Kestrum.");
}

TEST_F(AboutControllerTest, ComponentsPageListsVisibleEntriesWithTheirState) {
  controller_.Show();
  // Four entries, three rows: Hidden has Visible=0. Fixed points at a nonexistent library and
  // Newer needs a newer host, so neither is loaded.
  EXPECT_EQ(view_.rows, (QStringList{"Fixed: No", "Good: Yes", "Newer: No"}));
  EXPECT_FALSE(view_.removable) << "nothing selected";

  struct Case {
    int row;
    const char* description;
    bool removable;
  };
  // Row 0 (Fixed, Removable=0) cannot be removed. Row 2's description is replaced by the version
  // notice. Row -1 clears the selection, which empties the description and disables removal.
  for (const Case& c :
       {Case{0, "About Fixed", false}, Case{1, "About Good", true},
        Case{2, "This component requires a more recent version of Kestrum", true}, Case{-1, "", false}}) {
    controller_.SelectComponent(c.row);
    EXPECT_EQ(view_.description, c.description) << c.row;
    EXPECT_EQ(view_.removable, c.removable) << c.row;
  }
}

TEST_F(AboutControllerTest, RemovingAsksFirstThenDeletesTheUserEntry) {
  controller_.Show();
  controller_.SelectComponent(1);
  controller_.RemoveComponent();
  EXPECT_EQ(view_.question, "Are you sure you want to remove the component \"Good\"?");
  ASSERT_TRUE(UserHiveHas("KestrumTest.Good")) << "nothing happens before the answer";
  // This plays the user's Yes. Only now does the controller delete the user-hive entry and report
  // that the component stays loaded.
  view_.confirm();
  EXPECT_FALSE(UserHiveHas("KestrumTest.Good"));
  EXPECT_EQ(view_.messages,
            QStringList{"info: The component has been removed. It stays loaded until you restart Kestrum."});

  // A component that may not be removed offers no removal at all.
  view_.question.clear();
  controller_.SelectComponent(0);
  controller_.RemoveComponent();
  EXPECT_TRUE(view_.question.isEmpty());
}

TEST_F(AboutControllerTest, AddingInstallsAComponentLibraryAndRefusesOthers) {
  controller_.Show();
  const QString plain = QStringLiteral(TEST_COMPONENT_PLAIN);
  controller_.AddComponent();
  EXPECT_EQ(view_.fileTitle, "Choose a Component");
  view_.choose(QString());  // cancelled
  EXPECT_TRUE(view_.messages.isEmpty());

  controller_.AddComponent();
  // A library the controller rejects produces an error naming the chosen path.
  view_.choose(plain);
  EXPECT_EQ(view_.messages, QStringList{"error: " + plain + " is not a valid component for Kestrum."});

  // The test hive already lists "KestrumTest.Good": a second entry is refused by its cause.
  view_.messages.clear();
  controller_.AddComponent();
  view_.choose(QStringLiteral(TEST_COMPONENT_GOOD));
  EXPECT_EQ(view_.messages, QStringList{"error: This component is already installed."});

  // The key is deleted through a separate Registry and synced. The same library then finds its ID
  // free and installs.
  Registry user(Registry::Hive::User);
  user.DeleteKey(QStringLiteral("Software\\Kestrum\\Components\\KestrumTest.Good"));
  user.Sync();
  view_.messages.clear();
  controller_.AddComponent();
  view_.choose(QStringLiteral(TEST_COMPONENT_GOOD));
  EXPECT_EQ(view_.messages, QStringList{"info: The component has been installed."});
  EXPECT_TRUE(UserHiveHas("KestrumTest.Good"));
}

}  // namespace
