// Roster items and presences into the two lists; the announce gate, pop-ups, sounds, blinking.
#include "RosterFixture.h"

#include <QCoreApplication>

#include "contacts/ContactTreeModel.h"
#include "core/Localization.h"
#include "kapi/Properties.h"

namespace kestrum::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every test here starts logged in, with Ann pushed into Friends, so she has a row in the contacts
// list before any presence arrives.
class RosterLists : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    LoggedIn();
    Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'><group>Friends</group></item>"));
  }
  // A JID with no row in the contacts list counts as not blinking instead of failing on a null
  // node.
  bool Blinking(const QString& jid) const {
    const TContactNodeData* node = contacts->FindContact(jid);
    return node && node->blinking;
  }
};

// Each case names the list the JID must sit in, its group row and its icon, and checks that the
// other list has no row for it. A JID without a user part goes to services, an ask='subscribe'
// item goes to pending, and the server's own JID appears under System though it was never pushed.
TEST_F(RosterLists, EachKindOfRosterItemGoesToItsListGroupAndIcon) {
  Push(QStringLiteral("<item jid='b@localhost' subscription='to'/>"));
  Push(QStringLiteral("<item jid='gw.localhost' name='Gateway' subscription='both'/>"));
  Push(QStringLiteral("<item jid='c@localhost' subscription='none' ask='subscribe'/>"));
  struct Case {
    const char* jid;
    bool inContacts;
    QString group;
    const char* icon;
  };
  const Case cases[] = {
      {"a@localhost", true, QStringLiteral("Friends"), "Kestrum.Icon.Offline"},
      {"b@localhost", true, LocalizedText(QStringLiteral("SNoGroup")), "Kestrum.Icon.Offline"},
      {"gw.localhost", false, LocalizedText(QStringLiteral("SServices")), "Kestrum.Icon.ServiceOffline"},
      {"c@localhost", false, LocalizedText(QStringLiteral("SPending")), "Kestrum.Icon.Pending"},
      {"localhost", false, QStringLiteral("System"), "Kestrum.Icon.Server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jid);
    const QString jid = QString::fromLatin1(c.jid);
    // Both list and other come from the same flag, so each case checks placement in one list and
    // absence from the other.
    const TContactListEx& list = c.inContacts ? *contacts : *system;
    const TContactListEx& other = c.inContacts ? *system : *contacts;
    EXPECT_EQ(GroupOf(list, jid), c.group);
    EXPECT_FALSE(other.HasContact(jid));
    EXPECT_EQ(ImageOf(list, jid), Icon(c.icon));
  }
  // The display text is the item's name, not its JID.
  EXPECT_EQ(ContactTreeModel::DisplayText(*contacts->FindContact(QStringLiteral("a@localhost"))),
            QStringLiteral("Ann"));
}

// A pending ask moves the contact out of the contacts list even with subscription 'from'. The next
// push without ask brings it back under its group, and subscription='remove' deletes it from both
// lists.
TEST_F(RosterLists, AskSubscribeMovesToPendingAndTheNextPushMovesBack) {
  Push(QStringLiteral(
      "<item jid='a@localhost' name='Ann' subscription='from' ask='subscribe'><group>Friends</group></item>"));
  EXPECT_FALSE(contacts->HasContact(QStringLiteral("a@localhost")));
  EXPECT_EQ(GroupOf(*system, QStringLiteral("a@localhost")), LocalizedText(QStringLiteral("SPending")));

  Push(QStringLiteral("<item jid='a@localhost' name='Ann' subscription='both'><group>Friends</group></item>"));
  EXPECT_FALSE(system->HasContact(QStringLiteral("a@localhost")));
  EXPECT_EQ(GroupOf(*contacts, QStringLiteral("a@localhost")), QStringLiteral("Friends"));

  Push(QStringLiteral("<item jid='a@localhost' subscription='remove'/>"));
  EXPECT_FALSE(contacts->HasContact(QStringLiteral("a@localhost")));
  EXPECT_FALSE(system->HasContact(QStringLiteral("a@localhost")));
}

// The roster step empties even the server row in the system list. After Disconnected(false),
// Announcing() must report false.
TEST_F(RosterLists, TheRosterStepEmptiesBothListsAndDisconnectStopsAnnouncing) {
  AnnounceGateOpens();
  controller->ConnectStepStart(QStringLiteral("Kestrum.Jabber.Roster"));
  EXPECT_FALSE(contacts->HasContact(QStringLiteral("a@localhost")));
  EXPECT_FALSE(system->HasContact(QStringLiteral("localhost")));
  controller->Disconnected(false);
  EXPECT_FALSE(controller->Announcing());
}

// Before AnnounceGateOpens, presences still update online state, placement and icon, but they give
// no notice entry, no blinking and no sound.
TEST_F(RosterLists, PresenceBurstBeforeTheGateOpensChangesIconsButAnnouncesNothing) {
  Receive(QStringLiteral("<presence from='a@localhost/pc'/>"));
  EXPECT_TRUE(contacts->IsOnline(QStringLiteral("a@localhost")));
  EXPECT_EQ(GroupOf(*contacts, QStringLiteral("a@localhost")), QStringLiteral("Friends"));
  // The row's parent is its group row, and that group's parent is the online header, so an
  // available contact is regrouped under that header.
  EXPECT_EQ(contacts->FindContact(QStringLiteral("a@localhost"))->parent->parent, contacts->OnlineHeader());
  EXPECT_EQ(ImageOf(*contacts, QStringLiteral("a@localhost")), Icon("Kestrum.Icon.Online"));
  Receive(QStringLiteral("<presence from='a@localhost/pc'><show>dnd</show></presence>"));
  EXPECT_EQ(ImageOf(*contacts, QStringLiteral("a@localhost")), Icon("Kestrum.Icon.DND"));

  EXPECT_THAT(notices.shown, IsEmpty());
  EXPECT_FALSE(Blinking(QStringLiteral("a@localhost")));
  EXPECT_THAT(sounds, IsEmpty());
}

// Status lines are written even with the gate closed, and they are keyed by the full JID with its
// resource. The away presence between the two changes of availability adds no line.
TEST_F(RosterLists, ComingAndGoingIsALineInTheContactsChat) {
  Receive(QStringLiteral("<presence from='a@localhost/pc'/>"));
  Receive(QStringLiteral("<presence from='a@localhost/pc'><show>away</show></presence>"));
  Receive(QStringLiteral("<presence from='a@localhost/pc' type='unavailable'/>"));
  EXPECT_EQ(messageWindows.statusLines, (QStringList{QStringLiteral("a@localhost/pc User is Available"),
                                                     QStringLiteral("a@localhost/pc User has gone offline")}));
}

// With the online pop-up event enabled and the gate open, each change gets its own entry, but only
// the online one pops up the window. NoticeTimers gives the two running timers in creation order.
// Firing the first greys the online entry (kNoticeSpent), drops its click action and stops
// blinking, and moves the offline entry to kNoticeProgress until its own timer fires.
TEST_F(RosterLists, OnlineThenOfflineWithinFiveSecondsGivesTwoEntriesEachGreyedInTurn) {
  settings->popupWindowEvents << QStringLiteral("%Contacts Online%");
  AnnounceGateOpens();
  Receive(QStringLiteral("<presence from='a@localhost/pc'/>"));
  ASSERT_EQ(notices.shown.size(), 1u);
  EXPECT_EQ(notices.shown[0].entry->text, QStringLiteral("Ann is online"));
  EXPECT_EQ(notices.shown[0].iconId, QStringLiteral("Kestrum.Icon.Online"));
  EXPECT_EQ(notices.popUps, 1);
  EXPECT_TRUE(Blinking(QStringLiteral("a@localhost")));
  EXPECT_THAT(sounds, ElementsAre(QStringLiteral("Kestrum.Sound.ContactOnline")));
  // A click on the online entry starts a message to the contact.
  notices.shown[0].entry->clickAction(notices.shown[0].entry);
  // The click sends an event to the full JID the presence came from, resource included.
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0].second, QStringLiteral("a@localhost/pc"));

  Receive(QStringLiteral("<presence from='a@localhost/pc' type='unavailable'/>"));
  ASSERT_EQ(notices.shown.size(), 2u);
  EXPECT_EQ(notices.shown[1].entry->text, QStringLiteral("Ann went offline"));
  EXPECT_TRUE(notices.shown[1].entry->HasClickAction());
  EXPECT_EQ(notices.popUps, 1) << "offline notices pop up only when their own setting says so";
  EXPECT_FALSE(contacts->IsOnline(QStringLiteral("a@localhost")));

  auto running = NoticeTimers();
  ASSERT_EQ(running.size(), 2u);
  running[0]->Fire();
  EXPECT_EQ(notices.shown[0].entry->colour, kNoticeSpent);
  EXPECT_FALSE(notices.shown[0].entry->HasClickAction());
  EXPECT_EQ(notices.shown[1].entry->colour, kNoticeProgress);
  EXPECT_FALSE(Blinking(QStringLiteral("a@localhost")));
  running[1]->Fire();
  EXPECT_EQ(notices.shown[1].entry->colour, kNoticeSpent);
  EXPECT_FALSE(notices.shown[1].entry->HasClickAction());
  EXPECT_EQ(notices.updates, 2);
  // LiveNoticeCount reaches zero only after posted events are delivered, not at the moment the
  // timers fire.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(controller->LiveNoticeCount(), 0);
}

// Expiry of the online notice stops blinking only when the event queue has nothing waiting from
// the contact. The waiting entry is keyed by the lowercase bare JID, matching FakeEventQueue's
// lookup.
TEST_F(RosterLists, ExpiredOnlineNoticeKeepsTheRowBlinkingWhileAnEventWaits) {
  AnnounceGateOpens();
  Receive(QStringLiteral("<presence from='a@localhost/pc'/>"));
  events.waiting[QStringLiteral("a@localhost")] = QStringLiteral("Kestrum.Message");
  NoticeTimers().at(0)->Fire();
  EXPECT_TRUE(Blinking(QStringLiteral("a@localhost")));
}

// An unavailable presence from a contact who was never online still plays the offline sound but
// makes no notice entry. The same from the gateway JID adds no sound.
TEST_F(RosterLists, UnavailableFromAnOfflineContactSoundsButShowsNoPopUp) {
  AnnounceGateOpens();
  Receive(QStringLiteral("<presence from='a@localhost/pc' type='unavailable'/>"));
  EXPECT_THAT(sounds, ElementsAre(QStringLiteral("Kestrum.Sound.ContactOffline")));
  EXPECT_THAT(notices.shown, IsEmpty());
  // A service going away is no contact going offline: no sound.
  Receive(QStringLiteral("<presence from='gw.localhost' type='unavailable'/>"));
  EXPECT_EQ(sounds.size(), 1);
}

TEST_F(RosterLists, AnErrorCodeShowsTheErrorIconEvenOnAnAvailablePresence) {
  // Builds the presence object directly and hands it to controller->Presence, bypassing Receive,
  // so an error code can sit on a presence whose type is available. The contact then counts as
  // online but shows the error icon.
  auto presence = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.Presence")).As<IJabberPresence>();
  auto from = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.JID")).As<IJID>();
  kapi::Write(from.Get(), &IJID::Parse, u"a@localhost/pc");
  kapi::Check(presence->put_FromJID(from.Get()));
  kapi::Check(presence->put_PresType(presAvailable));
  kapi::Check(presence->put_ErrorCode(404));
  controller->Presence(presence.Get());
  EXPECT_TRUE(contacts->IsOnline(QStringLiteral("a@localhost")));
  EXPECT_EQ(ImageOf(*contacts, QStringLiteral("a@localhost")), Icon("Kestrum.Icon.PresenceError"));
}

// A presence from a JID without a roster item creates no row in either list.
TEST_F(RosterLists, PresenceForAJidWithoutARowChangesNothing) {
  Receive(QStringLiteral("<presence from='nobody@localhost/x'/>"));
  EXPECT_FALSE(contacts->HasContact(QStringLiteral("nobody@localhost")));
  EXPECT_FALSE(system->HasContact(QStringLiteral("nobody@localhost")));
}

// AddNotInList drops the resource and files the stranger under the not-in-list group in the system
// list. ShowEventQueued sets the row's event image and blinking. With nothing waiting in the
// queue, ReapplyWaitingEvents leaves both as they are when clear is false; when clear is true it
// resets the index to -1 and stops blinking.
TEST_F(RosterLists, WaitingEventsShowInBothListsAndClearWhenNoneIsLeft) {
  controller->AddNotInList(QStringLiteral("stranger@elsewhere/x"));
  EXPECT_EQ(GroupOf(*system, QStringLiteral("stranger@elsewhere")), LocalizedText(QStringLiteral("SNotInList")));
  EXPECT_EQ(ImageOf(*system, QStringLiteral("stranger@elsewhere")), Icon("Kestrum.Icon.NotInList"));

  controller->ShowEventQueued(QStringLiteral("stranger@elsewhere"), QStringLiteral("Kestrum.Message"));
  const TContactNodeData* row = system->FindContact(QStringLiteral("stranger@elsewhere"));
  EXPECT_EQ(row->eventImageIndex, 21) << "the registered type's icon";
  EXPECT_TRUE(row->blinking);

  controller->ReapplyWaitingEvents(QStringLiteral("stranger@elsewhere"), false);
  EXPECT_EQ(row->eventImageIndex, 21) << "without clearing, nothing waiting changes nothing";
  controller->ReapplyWaitingEvents(QStringLiteral("stranger@elsewhere"), true);
  EXPECT_EQ(row->eventImageIndex, -1);
  EXPECT_FALSE(row->blinking);
}

TEST_F(RosterLists, AContactAddedWhileAnEventWaitsShowsItAtOnce) {
  // The event waits before the item exists, so the push itself must consult the queue and mark the
  // new row.
  events.waiting[QStringLiteral("new@localhost")] = QStringLiteral("Kestrum.ChatMsg");
  Push(QStringLiteral("<item jid='new@localhost' subscription='to'/>"));
  const TContactNodeData* row = contacts->FindContact(QStringLiteral("new@localhost"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->eventImageIndex, 22);
  EXPECT_TRUE(row->blinking);
}

// After Ann's image is wiped to -1, RefreshAll rebuilds the icons. Ann gets Away from her stored
// presence, while n, with subscription 'none', shows Pending even though it sent an available
// presence.
TEST_F(RosterLists, RefreshTakesTheIconFromPresenceAndPendingForNoSubscription) {
  Push(QStringLiteral("<item jid='n@localhost' subscription='none'/>"));
  Receive(QStringLiteral("<presence from='a@localhost/pc'><show>away</show></presence>"));
  Receive(QStringLiteral("<presence from='n@localhost/pc'/>"));
  contacts->SetContactImage(QStringLiteral("a@localhost"), -1);
  contacts->RefreshAll();
  EXPECT_EQ(ImageOf(*contacts, QStringLiteral("a@localhost")), Icon("Kestrum.Icon.Away"));
  EXPECT_EQ(ImageOf(*contacts, QStringLiteral("n@localhost")), Icon("Kestrum.Icon.Pending"));
}

// The status is escaped in the XML, so its parsed text is "<b>busy". The tooltip shows it escaped
// again, that is, as plain text rather than markup, and adds the roster item's subscription.
TEST_F(RosterLists, TooltipIsPlainTextFromTheItemAndItsPresence) {
  Receive(QStringLiteral("<presence from='a@localhost/pc'><status>&lt;b&gt;busy</status></presence>"));
  const QString tip = ContactTreeModel::ToolTip(*contacts->FindContact(QStringLiteral("a@localhost")));
  EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;busy"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("Subscription: Both"))) << tip.toStdString();
}

}  // namespace
}  // namespace kestrum::test
