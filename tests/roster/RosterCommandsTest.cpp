// The contact commands: menus per row kind, rename, move, delete, ignore, add, homepage, double
// click. Roster changes go to the server; the lists follow only the server's push.
#include "RosterFixture.h"

#include <QRegularExpression>

#include "contacts/ContactTreeModel.h"
#include "core/Localization.h"
#include "kapi/Properties.h"

namespace kestrum::test {
namespace {

using ::testing::HasSubstr;

// The fixture starts logged in with four roster rows. Ann and Bo are mutual contacts in "Friends".
// Cy is pending, has no group, and still has its subscribe request out. "Gateway" has an address
// with no user part. Tests below use these rows to cover each row kind.
class RosterCommands : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    LoggedIn();
    Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'><group>Friends</group></item>"));
    Push(QStringLiteral("<item jid='b@localhost' name='Bo' subscription='both'><group>Friends</group></item>"));
    Push(QStringLiteral("<item jid='c@localhost' name='Cy' subscription='none' ask='subscribe'/>"));
    Push(QStringLiteral("<item jid='gw.localhost' name='Gateway' subscription='both'/>"));
    // Draining the capture here means every TakeSent in a test holds only the stanzas that the
    // test itself caused.
    TakeSent();
  }
  // Collects only top-level entry texts. Callers that need submenu entries add the children
  // themselves.
  QStringList Texts(const MenuEntries& menu) {
    QStringList texts;
    for (const MenuEntry& e : menu) texts << e.text;
    return texts;
  }
};

TEST_F(RosterCommands, ContactMenuEntriesPerRowKind) {
  const QString send = LocalizedText(QStringLiteral("SSendEvent"));
  const QString rerequest = LocalizedText(QStringLiteral("SRerequestAuth"));
  struct Case {
    const char* jid;
    QStringList present;
    QStringList absent;
  };
  // Each case names texts that must appear and texts that must not, for one row kind: a mutual
  // contact, a pending contact, a service address and the bare server address.
  const Case cases[] = {
      {"a@localhost",
       {send, QStringLiteral("Message"), QStringLiteral("Chat"), QStringLiteral("User Info"),
        QStringLiteral("Homepage"), QStringLiteral("Local Time"), QStringLiteral("Rename"),
        QStringLiteral("Move to Group"), QStringLiteral("Ignore"), QStringLiteral("Delete"),
        LocalizedText(QStringLiteral("SSendPresence"))},
       {QStringLiteral("Headline"), QStringLiteral("Server Info"), rerequest, QStringLiteral("Logon Service")}},
      {"c@localhost",
       {rerequest, QStringLiteral("Rename"), QStringLiteral("Delete")},
       {QStringLiteral("Move to Group")}},
      {"gw.localhost",
       {QStringLiteral("Server Info"), QStringLiteral("Local Time"), QStringLiteral("Delete")},
       {send, QStringLiteral("Rename"), QStringLiteral("Ignore"), QStringLiteral("Homepage"),
        QStringLiteral("User Info")}},
      {"localhost", {QStringLiteral("Server Info")}, {QStringLiteral("Delete"), QStringLiteral("Rename")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jid);
    const MenuEntries menu = controller->ContactMenu(Item(QString::fromLatin1(c.jid)).Get());
    QStringList all = Texts(menu);
    // Submenu texts, such as the groups under Move to Group, are checked too, but only one level
    // deep.
    for (const MenuEntry& e : menu)
      for (const MenuEntry& child : e.children) all << child.text;
    // Streaming the text names the failing entry, since SCOPED_TRACE only names the jid.
    for (const QString& text : c.present) EXPECT_TRUE(all.contains(text)) << text.toStdString();
    for (const QString& text : c.absent) EXPECT_FALSE(all.contains(text)) << text.toStdString();
  }
  const MenuEntries menu = controller->ContactMenu(Item(QStringLiteral("a@localhost")).Get());
  // The menu opens with a titled separator rather than a command.
  EXPECT_EQ(menu.front().kind, MenuEntry::Kind::TitledSeparator);
  // Chat is the default because RosterFixture::SetUp sets settings->defaultEvent to
  // Kestrum.ChatMsg, which the environment registers under the display name "Chat".
  EXPECT_TRUE(FindEntry(menu, QStringLiteral("Chat"))->isDefault) << "the default event type";
  EXPECT_FALSE(FindEntry(menu, QStringLiteral("Message"))->isDefault);
}

TEST_F(RosterCommands, AWaitingEventPutsOpenFirstAsTheOnlyDefault) {
  // events.waiting maps a bare jid to the type of an unopened event. The open entry's text is
  // SOpenEvent followed by that type's display name, so Kestrum.Message gives "... Message".
  events.waiting[QStringLiteral("a@localhost")] = QStringLiteral("Kestrum.Message");
  const MenuEntries menu = controller->ContactMenu(Item(QStringLiteral("a@localhost")).Get());
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu.front().text, LocalizedText(QStringLiteral("SOpenEvent")) + QStringLiteral(" Message"));
  EXPECT_TRUE(menu.front().isDefault);
  EXPECT_FALSE(FindEntry(menu, QStringLiteral("Chat"))->isDefault);
  // Running the entry records the jid in events.opened instead of sending anything.
  menu.front().run();
  EXPECT_EQ(events.opened, QStringList{QStringLiteral("a@localhost")});
}

TEST_F(RosterCommands, MenuEntriesSendEventsAndPresences) {
  const MenuEntries menu = controller->ContactMenu(Item(QStringLiteral("c@localhost")).Get());
  // Even the pending contact offers Message. Sending records the pair (event type id, jid) in
  // events.sent.
  FindEntry(menu, QStringLiteral("Message"))->run();
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0], std::make_pair(QStringLiteral("Kestrum.Message"), QStringLiteral("c@localhost")));

  struct Case {
    const char* key;
    PresenceKind kind;
    QString status;
  };
  // Each presence entry sends one directed presence to the row's jid. Current presence and
  // re-request carry the status text "lunch"; invisible, approval and denial carry none.
  const Case cases[] = {
      {"SCurrentPresence", PresenceKind::Available, QStringLiteral("lunch")},
      {"SInvisible", PresenceKind::Invisible, {}},
      {"SSubscriptionApproval", PresenceKind::Subscribed, {}},
      {"SSubscriptionDenial", PresenceKind::Unsubscribed, {}},
      {"SRerequestAuth", PresenceKind::Subscribe, QStringLiteral("lunch")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Cleared per case so that the size-1 check sees only this entry's presence.
    status.directed.clear();
    FindEntry(menu, LocalizedText(QString::fromLatin1(c.key)))->run();
    ASSERT_EQ(status.directed.size(), 1u);
    EXPECT_EQ(status.directed[0].jid, QStringLiteral("c@localhost"));
    EXPECT_EQ(status.directed[0].kind, c.kind);
    EXPECT_EQ(status.directed[0].status, c.status);
  }
}

// A namespace handler of the service's own, as the services list gives a service that registers.
class RegisterHandler final : public kapi::Object<INSHandler> {
 public:
  // Announcing jabber:iq:register is what makes a service row offer Logon Service.
  HRESULT get_NameSpace(BSTR* value) override {
    return kapi::Guard([&] { kapi::Return(u"jabber:iq:register", value); });
  }
  // Ignores packets; only the namespace matters to the menu.
  HRESULT OnExecute(IJabberPacket*) override { return S_OK; }
};

TEST_F(RosterCommands, ServicesWithRegistrationCanBeLoggedOnAndOff) {
  auto item = Item(QStringLiteral("gw.localhost"));
  // Without a registered handler on the item, the service row offers no logon entry.
  EXPECT_EQ(FindEntry(controller->ContactMenu(item.Get()), QStringLiteral("Logon Service")), nullptr);
  auto handler = kapi::Make<RegisterHandler>();
  kapi::Check(item->RegisterNSHandler(handler.Get()));
  const MenuEntries menu = controller->ContactMenu(item.Get());
  ASSERT_NE(FindEntry(menu, QStringLiteral("Logon Service")), nullptr);
  // Logon and Logoff both come from the same menu, built once after registration. They send
  // Available then Unavailable to the service's jid.
  FindEntry(menu, QStringLiteral("Logon Service"))->run();
  FindEntry(menu, QStringLiteral("Logoff Service"))->run();
  ASSERT_EQ(status.directed.size(), 2u);
  EXPECT_EQ(status.directed[0].jid, QStringLiteral("gw.localhost"));
  EXPECT_EQ(status.directed[0].kind, PresenceKind::Available);
  EXPECT_EQ(status.directed[1].kind, PresenceKind::Unavailable);
  EXPECT_FALSE(FindEntry(menu, QStringLiteral("Icon Set"))->enabled) << "no icon-set entries are plugged in";
}

TEST_F(RosterCommands, HistoryOpensTheContactsEventHistoryOnceTheProgramPlugsItIn) {
  const auto item = Item(QStringLiteral("a@localhost"));
  // History stays disabled while controller->openHistory is unset.
  EXPECT_FALSE(FindEntry(controller->ContactMenu(item.Get()), QStringLiteral("History"))->enabled);

  std::vector<std::pair<QString, QString>> opened;
  controller->openHistory = [&opened](const QString& bareJid, const QString& name) {
    opened.emplace_back(bareJid, name);
  };
  // The menu is rebuilt after setting the callback, because the earlier menu still holds the
  // disabled entry.
  const MenuEntries menu = controller->ContactMenu(item.Get());
  const MenuEntry* history = FindEntry(menu, QStringLiteral("History"));
  ASSERT_TRUE(history->enabled);
  history->run();
  ASSERT_EQ(opened.size(), 1u);
  // The callback gets the bare jid and the roster display name.
  EXPECT_EQ(opened[0], std::make_pair(QStringLiteral("a@localhost"), QStringLiteral("Ann")));
}

TEST_F(RosterCommands, RenameSendsThePushAndTheRowChangesWhenItComesBack) {
  TContactNodeData* row = contacts->FindContact(QStringLiteral("a@localhost"));
  controller->Rename(row, QStringLiteral("Annie"));
  const QString sent = TakeSent();
  // The roster set carries the new name and keeps the contact's existing group.
  EXPECT_THAT(sent.toStdString(), HasSubstr(R"(<query xmlns="jabber:iq:roster"><item jid="a@localhost" name="Annie")"));
  EXPECT_THAT(sent.toStdString(), HasSubstr("<group>Friends</group>"));
  // The row keeps its old name because lists change only on the server's push.
  EXPECT_EQ(ContactTreeModel::DisplayText(*row), QStringLiteral("Ann"));

  // Echoes the change back as the server would, which is what finally renames the row.
  Push(QStringLiteral("<item jid='a@localhost' name='Annie' subscription='both'><group>Friends</group></item>"));
  EXPECT_EQ(ContactTreeModel::DisplayText(*contacts->FindContact(QStringLiteral("a@localhost"))),
            QStringLiteral("Annie"));
}

TEST_F(RosterCommands, MoveSendsThePushAndTheRowMovesWhenItComesBack) {
  const MenuEntries menu = controller->ContactMenu(Item(QStringLiteral("a@localhost")).Get());
  const MenuEntry* move = FindEntry(menu, QStringLiteral("Move to Group"));
  ASSERT_NE(move, nullptr);
  // The first child of Move to Group is the contact's current group.
  ASSERT_EQ(move->children.front().text, QStringLiteral("Friends"));
  dialogs.groupToChoose = QStringLiteral("Work");
  // New Group... asks dialogs for a name, offering the existing group list, then sends the item
  // with the chosen group. Name and subscription are kept unchanged.
  FindEntry(move->children, QStringLiteral("New Group..."))->run();
  EXPECT_EQ(dialogs.offeredGroups, QStringList{QStringLiteral("Friends")});
  EXPECT_THAT(TakeSent().toStdString(),
              HasSubstr(R"(jid="a@localhost" name="Ann" subscription="both"><group>Work</group>)"));
  // The row stays in Friends until the matching push arrives.
  EXPECT_EQ(GroupOf(*contacts, QStringLiteral("a@localhost")), QStringLiteral("Friends"));

  Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'><group>Work</group></item>"));
  EXPECT_EQ(GroupOf(*contacts, QStringLiteral("a@localhost")), QStringLiteral("Work"));
}

// Renaming the group sends every member with the new group. Friends holds Ann and Bo, so
// "<group>Pals</group>" appears twice.
TEST_F(RosterCommands, RenamingAGroupPushesEveryMember) {
  TContactNodeData* friends = contacts->FindContact(QStringLiteral("a@localhost"))->parent;
  controller->Rename(friends, QStringLiteral("Pals"));
  const QString sent = TakeSent();
  EXPECT_EQ(sent.count(QStringLiteral("<group>Pals</group>")), 2) << sent.toStdString();
  // The list already knows the name Pals, with no push sent back in this test.
  EXPECT_TRUE(contacts->GroupNames().contains(QStringLiteral("Pals")));
}

TEST_F(RosterCommands, DeleteAsksThenRemovesOnTheServerOnly) {
  // Declining the confirmation sends nothing. The question still names the contact by display
  // name, "Ann".
  dialogs.answer = false;
  controller->Delete(Item(QStringLiteral("a@localhost")).Get());
  EXPECT_THAT(dialogs.asked.value(0).toStdString(), HasSubstr("Ann"));
  EXPECT_TRUE(TakeSent().isEmpty());

  dialogs.answer = true;
  controller->Delete(Item(QStringLiteral("a@localhost")).Get());
  EXPECT_THAT(TakeSent().toStdString(), HasSubstr(R"(<item jid="a@localhost" name="Ann" subscription="remove")"));
  // The accepted delete only sends subscription="remove". The row goes away on the server's remove
  // push.
  EXPECT_TRUE(contacts->HasContact(QStringLiteral("a@localhost"))) << "until the server's push";
  Push(QStringLiteral("<item jid='a@localhost' subscription='remove'/>"));
  EXPECT_FALSE(contacts->HasContact(QStringLiteral("a@localhost")));
}

TEST_F(RosterCommands, DeletingANotInListEntrySendsNothing) {
  // A not-in-list entry is added with a resource ("/x") and deleted by bare jid. It lives in the
  // system list.
  controller->AddNotInList(QStringLiteral("stranger@elsewhere/x"));
  controller->Delete(Item(QStringLiteral("stranger@elsewhere")).Get());
  EXPECT_FALSE(system->HasContact(QStringLiteral("stranger@elsewhere")));
  EXPECT_TRUE(TakeSent().isEmpty());
  // Deleting it is purely local: no stanza is sent, and the roster no longer finds the item.
  EXPECT_FALSE(Item(QStringLiteral("stranger@elsewhere"))) << "a later message counts as unlisted again";
}

TEST_F(RosterCommands, IgnoreAddsOnceAndSaysSoTheSecondTime) {
  controller->Ignore(Item(QStringLiteral("a@localhost")).Get());
  // The second call must not add a duplicate. Both calls inform the user with different texts.
  controller->Ignore(Item(QStringLiteral("a@localhost")).Get());
  ASSERT_EQ(settings->ignoreList.size(), 1u);
  EXPECT_EQ(settings->ignoreList[0].jid, QStringLiteral("a@localhost"));
  EXPECT_EQ(settings->ignoreList[0].name, QStringLiteral("Ann"));
  ASSERT_EQ(dialogs.informed.size(), 2);
  EXPECT_EQ(dialogs.informed[0],
            LocalizedFormat(QStringLiteral("SAddedToIgnoreList"), {QStringLiteral("a@localhost")}));
  EXPECT_EQ(dialogs.informed[1],
            LocalizedFormat(QStringLiteral("SAlreadyOnIgnoreList"), {QStringLiteral("a@localhost")}));
}

TEST_F(RosterCommands, GatewayAddresses) {
  struct Case {
    const char* id;
    const char* gateway;
    const char* expected;
  };
  const Case cases[] = {
      {"user@host", "", "user@host"},
      {"user@host", "msn.localhost", "user%host@msn.localhost"},
      {"a@b@c", "msn.localhost", "a%b%c@msn.localhost"},
      {"12345", "icq.localhost", "12345@icq.localhost"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RosterListController::GatewayAddress(QString::fromLatin1(c.id), QString::fromLatin1(c.gateway)),
              QString::fromLatin1(c.expected))
        << c.id << " via " << c.gateway;
}

TEST_F(RosterCommands, AddContactSendsTheItemAndASubscriptionRequest) {
  // The empty groups argument makes the item land in the localized SNoGroup group.
  controller->AddContact(QStringLiteral("user@host"), QStringLiteral("msn.localhost"), {}, QStringLiteral("hi"));
  const std::string sent = TakeSent().toStdString();
  // The gateway address serves as both jid and name.
  EXPECT_THAT(sent, HasSubstr(R"(jid="user%host@msn.localhost" name="user%host@msn.localhost")"));
  EXPECT_THAT(sent, HasSubstr("<group>" + LocalizedText(QStringLiteral("SNoGroup")).toStdString() + "</group>"));
  ASSERT_EQ(status.directed.size(), 1u);
  EXPECT_EQ(status.directed[0].jid, QStringLiteral("user%host@msn.localhost"));
  // After the roster set, a Subscribe presence goes to the same address, carrying the request text
  // "hi" as its status.
  EXPECT_EQ(status.directed[0].kind, PresenceKind::Subscribe);
  EXPECT_EQ(status.directed[0].status, QStringLiteral("hi"));
}

TEST_F(RosterCommands, HomepageOpensOnlyWebAddressesFromTheProfile) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {{"https://ann.example/", true},
                        {"http://ann.example/page", true},
                        {"javascript:alert(1)", false},
                        {"file:///etc/passwd", false},
                        {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    dialogs.urls.clear();
    // Opening the homepage sends a vCard get to the bare jid, with "/pc" dropped. Nothing opens
    // until the reply arrives.
    controller->OpenHomepage(QStringLiteral("a@localhost/pc"));
    const QString sent = TakeSent();
    // The request id is captured because the fed-back result must carry the same id to be matched
    // to the request.
    const auto match =
        QRegularExpression(QStringLiteral(R"re(<iq to="a@localhost" id="([^"]+)" type="get"><vCard)re")).match(sent);
    ASSERT_TRUE(match.hasMatch()) << sent.toStdString();
    Receive(QStringLiteral("<iq type='result' id='%1' from='a@localhost'><vCard xmlns='vcard-temp'><URL>%2</URL>"
                           "</vCard></iq>")
                .arg(match.captured(1), QString::fromLatin1(c.url)));
    // Only http and https URLs reach dialogs.urls. Script and file schemes and an empty URL open
    // nothing.
    EXPECT_EQ(dialogs.urls.size(), c.opened ? 1 : 0);
  }
}

TEST_F(RosterCommands, DoubleClickOpensAWaitingEventElseStartsTheDefaultEvent) {
  TContactNodeData* row = contacts->FindContact(QStringLiteral("a@localhost"));
  // With nothing waiting, a double-click sends the default event type, Kestrum.ChatMsg, to the
  // contact.
  controller->DoubleClicked(row);
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0], std::make_pair(QStringLiteral("Kestrum.ChatMsg"), QStringLiteral("a@localhost")));

  events.waiting[QStringLiteral("a@localhost")] = QStringLiteral("Kestrum.Message");
  // A waiting event is opened instead, and no new event is sent.
  controller->DoubleClicked(row);
  EXPECT_EQ(events.opened.size(), 1);
  EXPECT_EQ(events.sent.size(), 1u);

  // The service row sits in the system list, and double-clicking it sends no event.
  controller->DoubleClicked(system->FindContact(QStringLiteral("gw.localhost")));
  EXPECT_EQ(events.sent.size(), 1u) << "a service gets no event";
}

TEST_F(RosterCommands, SelectionLivesInOneListAndTheServicesObjectAsksTheFocusedOne) {
  contacts->show();
  system->show();
  contacts->setCurrentIndex(contacts->IndexOf(contacts->FindContact(QStringLiteral("a@localhost"))));
  system->setCurrentIndex(system->IndexOf(system->FindContact(QStringLiteral("gw.localhost"))));
  // Pressing in the system list clears the selection in the contacts list, so only one list keeps
  // a current row.
  controller->PressedIn(*system);
  EXPECT_FALSE(contacts->currentIndex().isValid());
  EXPECT_TRUE(system->currentIndex().isValid());
  // FocusedItem maps the focused list's selected row back to its roster item.
  EXPECT_EQ(controller->FocusedItem(), Item(QStringLiteral("gw.localhost")).Get());
}

}  // namespace
}  // namespace kestrum::test
