// The contact dialogs and the contact menu as widgets, offscreen.
#include "RosterFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidgetAction>

#include "core/Localization.h"
#include "roster/ContactMenuBuilder.h"
#include "roster/TAddContactForm.h"
#include "roster/TMoveToGroupForm.h"
#include "roster/TfrmContactPicker.h"

namespace kestrum::test {
namespace {

// Where the offscreen pictures go, for looking at them.
void Grab(QWidget& window, const char* name) {
  // Saves what the widget renders to a file under /tmp named after the given name; nothing is
  // checked, so it only leaves a picture for a person to look at.
  window.grab().save(QStringLiteral("/tmp/kestrum-roster-%1.png").arg(QString::fromLatin1(name)));
}

// With no groups the form starts on "New Group"; with groups it starts on the first one. OK emits
// groupChosen once with the edited text trimmed, so "  Family " arrives as "Family".
TEST(MoveToGroupForm, StartsWithNewGroupOrTheFirstGroupAndGivesTheTypedName) {
  TMoveToGroupForm empty({});
  EXPECT_EQ(empty.GroupText(), QStringLiteral("New Group"));
  EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("lblTip"))->text(),
            LocalizedText(QStringLiteral("SMoveToGroupTip")));

  auto* form = new TMoveToGroupForm({QStringLiteral("Friends"), QStringLiteral("Work")});
  EXPECT_EQ(form->GroupText(), QStringLiteral("Friends"));
  form->show();
  Grab(*form, "move-to-group");
  QSignalSpy chosen(form, &TMoveToGroupForm::groupChosen);
  // setEditText replaces only the combo's editable text, so the emitted name is the typed one
  // rather than a list entry.
  form->GroupBox()->setEditText(QStringLiteral("  Family "));
  form->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("Family"));
}

// The gateway box holds "Jabber" first and then one entry per gateway pair, so index 1 selects the
// msn.localhost gateway. The group box starts on the first group, and the reason field starts with
// the localized default request text.
TEST(AddContactForm, OffersJabberThenTheGatewaysAndHandsOnTheChoice) {
  auto* form = new TAddContactForm({{QStringLiteral("msn.localhost"), QStringLiteral("msn")}},
                                   {QStringLiteral("Friends"), QStringLiteral("Work")}, nullptr);
  ASSERT_EQ(form->GatewayBox()->count(), 2);
  EXPECT_EQ(form->GatewayBox()->itemText(0), QStringLiteral("Jabber"));
  EXPECT_EQ(form->GroupBox()->currentText(), QStringLiteral("Friends"));
  EXPECT_EQ(form->ReasonEdit()->toPlainText(), LocalizedText(QStringLiteral("SNormalSubReqMsg")));
  form->show();
  Grab(*form, "add-contact");
  QSignalSpy added(form, &TAddContactForm::addRequested);
  // The ID field is still empty here, so this click must not emit addRequested.
  form->AddButton()->click();
  EXPECT_EQ(added.size(), 0) << "nothing to add without an ID";
  form->GatewayBox()->setCurrentIndex(1);
  form->IdEdit()->setText(QStringLiteral("user@host"));
  form->AddButton()->click();
  ASSERT_EQ(added.size(), 1);
  // addRequested carries the typed ID, the gateway's host rather than its display name, and the
  // chosen group, in that order.
  EXPECT_EQ(added[0][0].toString(), QStringLiteral("user@host"));
  EXPECT_EQ(added[0][1].toString(), QStringLiteral("msn.localhost"));
  EXPECT_EQ(added[0][2].toString(), QStringLiteral("Friends"));
}

// Pushes Zed before Ann and gives only Zed a presence, so the tests can see both the picker's
// ordering and the online-only filter.
class ContactPicker : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    Push(QStringLiteral("<item jid='z@localhost' name='Zed' subscription='both'/>"));
    Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'/>"));
    Receive(QStringLiteral("<presence from='z@localhost/pc'/>"));
  }
};

// Ann is listed before Zed although Zed was pushed first, and each row reads "Name <jid>". OK
// stays disabled until a row is ticked, and select-all and select-none switch it on and off.
TEST_F(ContactPicker, OkNeedsATickAndGivesTheTickedItems) {
  std::vector<TfrmContactPicker::Items> results;
  auto* form = new TfrmContactPicker(QStringLiteral("Invite whom?"), controller->PickableItems(false),
                                     [&](const TfrmContactPicker::Items& items) { results.push_back(items); });
  form->show();
  QListWidget* list = form->List();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Ann <a@localhost>"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("Zed <z@localhost>"));
  EXPECT_FALSE(form->OkButton()->isEnabled());
  form->findChild<QPushButton*>(QStringLiteral("btnSelectAll"))->click();
  EXPECT_TRUE(form->OkButton()->isEnabled());
  Grab(*form, "contact-picker");
  form->findChild<QPushButton*>(QStringLiteral("btnSelectNone"))->click();
  EXPECT_FALSE(form->OkButton()->isEnabled());
  // Row 1 is Zed after the ordering. The result must be that exact roster item, compared by object
  // pointer with the engine's item.
  list->item(1)->setCheckState(Qt::Checked);
  form->OkButton()->click();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].size(), 1u);
  EXPECT_EQ(results[0][0].Get(), Item(QStringLiteral("z@localhost")).Get());
}

TEST_F(ContactPicker, OnlyAvailableAndCancelGiveWhatTheyShould) {
  // Only Zed has sent a presence, so the online-only list holds one item, while the full list used
  // below holds two.
  EXPECT_EQ(controller->PickableItems(true).size(), 1u);
  std::vector<TfrmContactPicker::Items> results;
  auto* form = new TfrmContactPicker({}, controller->PickableItems(false),
                                     [&](const TfrmContactPicker::Items& items) { results.push_back(items); });
  form->show();
  form->List()->item(0)->setCheckState(Qt::Checked);
  // Cancel still calls the callback once, but with an empty list even though a row was ticked.
  form->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].empty());
}

// The re-push puts Ann in a group after login, so the menu is built for a grouped contact. The
// first action must be a widget action carrying the localized section title, and the default
// action, "Chat", must be drawn bold.
TEST_F(ContactPicker, ContactMenuShowsTitledSeparatorsAndABoldDefault) {
  LoggedIn();
  Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'><group>Friends</group></item>"));
  QMenu menu;
  FillMenu(menu, controller->ContactMenu(Item(QStringLiteral("a@localhost")).Get()), icons);
  const auto actions = menu.actions();
  ASSERT_FALSE(actions.isEmpty());
  auto* title = qobject_cast<QWidgetAction*>(actions.front());
  ASSERT_NE(title, nullptr) << "the first separator carries its title";
  EXPECT_EQ(title->text(), LocalizedText(QStringLiteral("SSendEvent")));
  ASSERT_NE(menu.defaultAction(), nullptr);
  EXPECT_EQ(menu.defaultAction()->text(), QStringLiteral("Chat"));
  EXPECT_TRUE(menu.defaultAction()->font().bold());
  // The menu is popped up only so that Grab can render it, and is hidden again right after.
  menu.popup(QPoint(0, 0));
  Grab(menu, "contact-menu");
  menu.hide();
}

// fillIconSetMenu is the hook the controller calls while it builds the menu. The test records the
// JID passed to the hook, to show it is the bare JID, and checks that the hook's one action is the
// submenu's only entry.
TEST_F(ContactPicker, TheIconSetSubmenuIsFilledByThePluggedInMenuForTheBareJid) {
  LoggedIn();
  Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'><group>Friends</group></item>"));
  QStringList asked;
  controller->fillIconSetMenu = [&asked](QMenu& sub, const QString& bareJid) {
    asked << bareJid;
    sub.addAction(QStringLiteral("Default Icon Set"));
  };
  QMenu menu;
  FillMenu(menu, controller->ContactMenu(Item(QStringLiteral("a@localhost")).Get()), icons);
  QMenu* sets = nullptr;
  // The submenu is found by its action's text; when no action has that text, sets stays null and
  // the next assertion fails.
  for (QAction* action : menu.actions())
    if (action->text() == QStringLiteral("Icon Set")) sets = action->menu();
  ASSERT_NE(sets, nullptr);
  EXPECT_TRUE(sets->menuAction()->isEnabled());
  EXPECT_EQ(asked, QStringList{QStringLiteral("a@localhost")});
  ASSERT_EQ(sets->actions().size(), 1);
  EXPECT_EQ(sets->actions().front()->text(), QStringLiteral("Default Icon Set"));
}

// Only checks that Ann counts as online after her away presence. Otherwise it leaves pictures of
// both lists, including Cy's pending request row.
TEST_F(ContactPicker, MainListsLookPopulated) {
  LoggedIn();
  Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'><group>Friends</group></item>"));
  Push(QStringLiteral("<item jid='c@localhost' name='Cy' subscription='none' ask='subscribe'/>"));
  Receive(QStringLiteral("<presence from='a@localhost/pc'><show>away</show><status>lunch</status></presence>"));
  contacts->resize(220, 260);
  system->resize(220, 130);
  contacts->show();
  system->show();
  EXPECT_TRUE(contacts->IsOnline(QStringLiteral("a@localhost")));
  Grab(*contacts, "contacts");
  Grab(*system, "system");
}

}  // namespace
}  // namespace kestrum::test
