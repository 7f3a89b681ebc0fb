// Incoming messages and subscription presences as they become events, and the answers to a
// subscription request.
#include "EventsFixture.h"
#include "events/ContactJID.h"
#include "events/KestrumEvents.h"
#include "events/OobOffers.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using IncomingTrafficTest = EventsFixture;

// One opened event reduced to what the tests compare: its type id, its sender as EventSender
// reports it, and the body the fake window was handed when it opened.
struct Waiting {
  QString type;
  QString sender;
  QString body;
};

// Opens everything waiting and reports it in order.
std::vector<Waiting> OpenAll(EventQueue& queue, FakeWindows& windows) {
  // Cleared first so the result holds only the events this call opens, not windows opened by
  // earlier steps of the same test.
  windows.opened.clear();
  while (queue.Count() > 0) queue.OpenFirst();
  std::vector<Waiting> result;
  // windows.opened grows in the order OpenFirst ran, so the result follows the queue's order,
  // first waiting first.
  for (const auto& opened : windows.opened)
    result.push_back({EventTypeID(opened.event.Get()), EventSender(opened.event.Get()), opened.body});
  return result;
}

// The cases share one fixture: Alice stays on the roster and troll stays on the ignore list for
// every stanza, and the queue is emptied by OpenAll after each one.
TEST_F(IncomingTrafficTest, MessagesBecomeEventsInTheDescribedOrder) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  // Ignore entry with an empty second field; matching the troll sender by its bare address alone
  // is enough to drop the message.
  settings->ignoreList.push_back({QStringLiteral("troll@example.org"), QString()});
  struct Case {
    const char* stanza;
    const char* type;  // nullptr: nothing waits
    // The bare address expected in the not-in-list report after this stanza, or nullptr when
    // nothing should be reported.
    const char* notInList;
  };
  const std::vector<Case> cases{
      {"<message from='alice@example.org/w'><body>hello</body></message>", "Kestrum.Message", nullptr},
      {"<message from='alice@example.org/w' type='chat'><body>hi</body></message>", "Kestrum.ChatMsg", nullptr},
      {"<message from='troll@example.org/x'><body>spam</body></message>", nullptr, nullptr},
      {"<message from='example.org'><body>maintenance at noon</body></message>", "Kestrum.SysMessage", nullptr},
      {"<message from='alice@example.org/w'><body></body></message>", nullptr, nullptr},
      {"<message from='alice@example.org/w' type='chat'/>", nullptr, nullptr},
      {"<message from='room@conference.example.org/bob' type='groupchat'><body>x</body></message>", nullptr, nullptr},
      {"<message from='carol@elsewhere.net/p'><body>who am I</body></message>", "Kestrum.Message",
       "carol@elsewhere.net"},
  };
  // Cases where type is nullptr cover the sender being ignored, an empty or missing body, and a
  // groupchat message, none of which may queue anything.
  for (const Case& c : cases) {
    // Reset per case so the last expectation covers only what this stanza reported.
    lists.notInList.clear();
    Receive(QString::fromUtf8(c.stanza));
    const auto waiting = OpenAll(*queue, windows);
    if (!c.type) {
      EXPECT_TRUE(waiting.empty()) << c.stanza;
    } else {
      // ASSERT rather than EXPECT, because waiting[0] below would be out of range if nothing had
      // been queued.
      ASSERT_EQ(waiting.size(), 1u) << c.stanza;
      EXPECT_EQ(waiting[0].type, QString::fromUtf8(c.type)) << c.stanza;
    }
    EXPECT_EQ(lists.notInList, c.notInList ? QStringList{QString::fromUtf8(c.notInList)} : QStringList()) << c.stanza;
  }
}

TEST_F(IncomingTrafficTest, AServerMessageKeepsItsTextAsASystemMessage) {
  Receive(QStringLiteral("<message from='example.org'><body>maintenance at noon</body></message>"));
  const auto waiting = OpenAll(*queue, windows);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].body, QStringLiteral("maintenance at noon"));
  // The opening is flagged systemMode because the sender is a bare server address with no user
  // part; the sender is not reported as not in list.
  EXPECT_TRUE(windows.opened[0].systemMode);
  EXPECT_TRUE(lists.notInList.isEmpty());
}

TEST_F(IncomingTrafficTest, AHeadlineMakesANoticeButWaitsNowhere) {
  Receive(
      QStringLiteral("<message from='news.example.org' type='headline'><subject>Rain</subject>"
                     "<body>all day</body></message>"));
  // A headline queues nothing; its only trace is a notice entry, and that entry carries the
  // subject rather than the body.
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_EQ(OnlyEntry()->text, QStringLiteral("Rain"));
}

// With forceMsgStyle a normal message is queued as a chat, and once forceDiscreet is also set a
// chat is queued as a normal message, so the two types swap places.
TEST_F(IncomingTrafficTest, ForcedMessageStyleTurnsMessagesIntoChats) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  settings->forceMsgStyle = true;
  Receive(QStringLiteral("<message from='alice@example.org/w'><body>a</body></message>"));
  // Set only after the first Receive, so it affects the second stanza alone.
  settings->forceDiscreet = true;
  Receive(QStringLiteral("<message from='alice@example.org/w' type='chat'><body>b</body></message>"));
  const auto waiting = OpenAll(*queue, windows);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].type, QStringLiteral("Kestrum.ChatMsg"));
  EXPECT_EQ(waiting[1].type, QStringLiteral("Kestrum.Message"));
}

TEST_F(IncomingTrafficTest, PopUpSettingsOpenTheNewEventAtOnce) {
  settings->popupMsg = true;
  // With popupMsg a normal message skips the queue and is opened straight away, so the count stays
  // 0 and one window is recorded.
  Receive(QStringLiteral("<message from='alice@example.org/w'><body>now</body></message>"));
  EXPECT_EQ(queue->Count(), 0);
  ASSERT_EQ(windows.opened.size(), 1u);
  EXPECT_EQ(windows.opened[0].body, QStringLiteral("now"));
  // A chat waits unless popupChat is set.
  Receive(QStringLiteral("<message from='alice@example.org/w' type='chat'><body>later</body></message>"));
  EXPECT_EQ(queue->Count(), 1);
}

TEST_F(IncomingTrafficTest, SubscriptionPresencesFollowTheTable) {
  struct Case {
    const char* stanza;
    const char* type;  // the event waiting, or nullptr
    const char* body;
    // How many presences the traffic sends in reply to this stanza alone; only the service
    // address, which has no user part, gets an automatic answer.
    int presencesSent;
  };
  const std::vector<Case> cases{
      {"<presence from='icq.example.org' type='subscribe'/>", nullptr, nullptr, 1},
      {"<presence from='dave@example.org/x' type='subscribe'><status>let me in</status></presence>",
       "Kestrum.AuthRequest", "let me in", 0},
      {"<presence from='dave@example.org/x' type='unsubscribe'/>", "Kestrum.SysMessage",
       "dave@example.org has removed you from his/her contact list.", 0},
      {"<presence from='dave@example.org/x' type='subscribed'/>", "Kestrum.SubApproved",
       "dave@example.org has approved your subscription request.", 0},
      {"<presence from='dave@example.org/x' type='unsubscribed'/>", "Kestrum.SubDenied",
       "dave@example.org has denied your subscription request.", 0},
      {"<presence from='dave@example.org/x'/>", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    // Cleared per case so the count below covers only this stanza's replies.
    status.sent.clear();
    Receive(QString::fromUtf8(c.stanza));
    const auto waiting = OpenAll(*queue, windows);
    // Checked before the branch so replies are counted for the cases that queue nothing as well.
    EXPECT_EQ(static_cast<int>(status.sent.size()), c.presencesSent) << c.stanza;
    if (!c.type) {
      EXPECT_TRUE(waiting.empty()) << c.stanza;
      continue;
    }
    ASSERT_EQ(waiting.size(), 1u) << c.stanza;
    EXPECT_EQ(waiting[0].type, QString::fromUtf8(c.type));
    EXPECT_EQ(waiting[0].body, QString::fromUtf8(c.body));
  }
}

TEST_F(IncomingTrafficTest, AServiceIsApprovedAtItsFullAddress) {
  Receive(QStringLiteral("<presence from='icq.example.org/registered' type='subscribe'/>"));
  ASSERT_EQ(status.sent.size(), 1u);
  // The approval goes to the address exactly as received, resource included, and fullJid records
  // that it is not reduced to the bare form.
  EXPECT_EQ(status.sent[0].jid, QStringLiteral("icq.example.org/registered"));
  EXPECT_TRUE(status.sent[0].fullJid);
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Subscribed);
}

TEST_F(IncomingTrafficTest, AcceptingApprovesAddsTheContactAndAsksBack) {
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'/>"));
  ASSERT_EQ(queue->Count(), 1);
  // Throws away the stanzas sent so far, so the later TakeSent sees only what Accept sends.
  TakeSent();
  queue->OpenFirst();
  ASSERT_EQ(windows.opened.size(), 1u);
  EXPECT_TRUE(windows.opened[0].subscription);
  traffic->Accept(windows.opened[0].event.Get());

  // Accept answers with two presences in order: Subscribed to the bare address, then Subscribe
  // back carrying the fixed request text.
  ASSERT_EQ(status.sent.size(), 2u);
  EXPECT_EQ(status.sent[0].jid, QStringLiteral("dave@example.org"));
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Subscribed);
  EXPECT_EQ(status.sent[1].kind, PresenceKind::Subscribe);
  EXPECT_EQ(status.sent[1].status, QStringLiteral("I would like to add you to my contact list."));
  // The sent stanzas are joined into one string so each substring check can match anywhere in the
  // roster push, which files dave under the Unfiled group.
  const QString pushed = TakeSent().join(QString());
  EXPECT_THAT(pushed.toStdString(), HasSubstr("jabber:iq:roster"));
  EXPECT_THAT(pushed.toStdString(), HasSubstr("jid=\"dave@example.org\""));
  EXPECT_THAT(pushed.toStdString(), HasSubstr("<group>Unfiled</group>"));
}

TEST_F(IncomingTrafficTest, AcceptingAContactAlreadyListedPushesNothing) {
  AddContact(QStringLiteral("dave@example.org"), QStringLiteral("Dave"));
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'/>"));
  TakeSent();
  queue->OpenFirst();
  traffic->Accept(windows.opened[0].event.Get());
  // Both presences are still sent for a contact already on the roster; only the roster push is
  // left out.
  EXPECT_EQ(status.sent.size(), 2u);
  EXPECT_TRUE(TakeSent().filter(QStringLiteral("jabber:iq:roster")).isEmpty());
}

TEST_F(IncomingTrafficTest, TheWindowsAnswersApproveAddOrDeny) {
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'/>"));
  Receive(QStringLiteral("<presence from='erin@example.org/y' type='subscribe'/>"));
  // Opened in queue order, so windows.opened[0] is dave's request and windows.opened[1] is erin's.
  queue->OpenFirst();
  queue->OpenFirst();
  TakeSent();
  // Answering from the window without adding sends only Subscribed: no Subscribe back and no
  // roster push.
  traffic->AcceptFromWindow(windows.opened[0].event.Get(), false, QString());
  ASSERT_EQ(status.sent.size(), 1u);
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Subscribed);
  EXPECT_TRUE(TakeSent().isEmpty());

  status.sent.clear();
  // Deny sends one Unsubscribed presence to the bare address, with erin's resource stripped.
  traffic->Deny(windows.opened[1].event.Get());
  ASSERT_EQ(status.sent.size(), 1u);
  EXPECT_EQ(status.sent[0].jid, QStringLiteral("erin@example.org"));
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Unsubscribed);
}

TEST_F(IncomingTrafficTest, AutoAcceptApprovesWithoutAnEvent) {
  settings->autoAcceptSub = true;
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'/>"));
  // With autoAcceptSub the request never reaches the queue, yet the same two presences as a manual
  // Accept go out, Subscribed first.
  EXPECT_EQ(queue->Count(), 0);
  ASSERT_EQ(status.sent.size(), 2u);
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Subscribed);
}

// Roster-item exchange

const QString kExchange = QStringLiteral(
    "<message from='%1'><body>friends</body><x xmlns='jabber:x:roster'>"
    "<item jid='frank@example.org' name='Frank'/><item jid='gina@example.org'/></x></message>");

TEST_F(IncomingTrafficTest, ExchangeSuggestionsFromAStrangerAreNotEvenShown) {
  // arg fills the %1 sender in kExchange; both suggested items and the body stay the same.
  Receive(kExchange.arg(QStringLiteral("stranger@elsewhere.net/x")));
  // A sender not on the roster gets no confirmation request and no roster push, while the message
  // body still queues as an ordinary event.
  EXPECT_TRUE(exchange.asked.empty());
  EXPECT_TRUE(TakeSent().filter(QStringLiteral("jabber:iq:roster")).isEmpty());
  // The message itself still arrives.
  EXPECT_EQ(queue->Count(), 1);
}

TEST_F(IncomingTrafficTest, OnlyConfirmedExchangeItemsAreAddedAndApprovedOnce) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  Receive(kExchange.arg(QStringLiteral("alice@example.org/w")));
  // exchange.asked records one entry per confirmation request, each holding the suggestions as
  // offered.
  ASSERT_EQ(exchange.asked.size(), 1u);
  ASSERT_EQ(exchange.asked[0].size(), 2u);
  EXPECT_EQ(exchange.asked[0][0].name, QStringLiteral("Frank"));
  // Gina's item has no name attribute, so her suggestion takes the address as its name.
  EXPECT_EQ(exchange.asked[0][1].name, QStringLiteral("gina@example.org"));
  // Nothing is added before the user answers.
  EXPECT_TRUE(TakeSent().filter(QStringLiteral("jabber:iq:roster")).isEmpty());
  EXPECT_TRUE(status.sent.empty());

  // Only Frank is confirmed, so only he is pushed to the roster, sent Subscribe and kept in
  // ExchangeList.
  exchange.done({exchange.asked[0][0]});
  EXPECT_EQ(TakeSent().filter(QStringLiteral("frank@example.org")).size(), 1);
  ASSERT_EQ(status.sent.size(), 1u);
  EXPECT_EQ(status.sent[0].jid, QStringLiteral("frank@example.org"));
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Subscribe);
  EXPECT_THAT(traffic->ExchangeList(), ElementsAre(QStringLiteral("frank@example.org")));
  // Clears the exchange message from the queue, so the counts below see only subscription events.
  OpenAll(*queue, windows);

  // Frank's first request is approved unasked, the second waits; Gina's waits.
  status.sent.clear();
  Receive(QStringLiteral("<presence from='frank@example.org/p' type='subscribe'/>"));
  EXPECT_EQ(queue->Count(), 0);
  // Frank's first request, arriving while he is in ExchangeList, is answered at once with two
  // presences and queues nothing.
  EXPECT_EQ(status.sent.size(), 2u);
  Receive(QStringLiteral("<presence from='frank@example.org/p' type='subscribe'/>"));
  Receive(QStringLiteral("<presence from='gina@example.org/p' type='subscribe'/>"));
  // The repeated request from Frank and the one from Gina, who was never confirmed, both wait.
  EXPECT_EQ(queue->Count(), 2);
}

TEST_F(IncomingTrafficTest, AnExchangeAnsweredAfterADisconnectAddsNothing) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  Receive(kExchange.arg(QStringLiteral("alice@example.org/w")));
  ASSERT_EQ(exchange.asked.size(), 1u);
  // The disconnect comes before the user answers the pending confirmation.
  traffic->Disconnected(false);
  // Throws away anything the disconnect itself sent, so the check below covers only what the late
  // answer sends.
  TakeSent();
  // The late answer confirms both suggestions, yet it sends nothing and leaves ExchangeList empty.
  exchange.done(exchange.asked[0]);
  EXPECT_TRUE(TakeSent().isEmpty());
  EXPECT_TRUE(traffic->ExchangeList().isEmpty());
}

// Out-of-band file offers

TEST_F(IncomingTrafficTest, AFileOfferBecomesAWaitingFileEventWithItsAddress) {
  // The offer handler is made and registered with the engine before any offer iq is received.
  auto handler = kapi::Make<OobOfferHandler>(SharedEnvironmentPtr());
  kapi::Check(static_cast<IJabberObject*>(engine.Get())->RegisterNSHandler(handler.Get()));
  Receive(
      QStringLiteral("<iq from='alice@example.org/w' type='set' id='f1'><query xmlns='jabber:iq:oob'>"
                     "<url>http://10.0.0.1:8080/report.pdf</url><desc>report</desc></query></iq>"));
  ASSERT_EQ(queue->Count(), 1);
  // The sender had a resource, but the event is still found by the bare address.
  auto event = queue->FirstFrom(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(event);
  EXPECT_EQ(EventTypeID(event.Get()), QStringLiteral("Kestrum.FileTrans"));
  // dynamic_cast yields null if the event is not a TFileEvent, and the ASSERT then stops the test
  // before URL() is called.
  auto* file = dynamic_cast<TFileEvent*>(static_cast<TKestrumEvent*>(event.Get()));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->URL(), QStringLiteral("http://10.0.0.1:8080/report.pdf"));
  // A result is no offer.
  Receive(QStringLiteral("<iq from='alice@example.org/w' type='result' id='f2'><query xmlns='jabber:iq:oob'/></iq>"));
  // Still one: the result-type iq adds no second file event.
  EXPECT_EQ(queue->Count(), 1);
}

}  // namespace
}  // namespace kestrum::test
