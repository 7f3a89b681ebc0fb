// The reading and subscription window controllers on fake views, with the real queue and an
// engine that is never connected.
#include <QCoreApplication>

#include "EventsFixture.h"
#include "events/ContactJID.h"
#include "eventwindows/ReadWindowController.h"
#include "eventwindows/UnlistedEventController.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum::test {
namespace {

using ::testing::HasSubstr;

// Stands in for both kinds of window and keeps whatever the controller last told it, so a test
// reads the outcome from plain fields.
class FakeReadView : public SubscriptionWindowView {
 public:
  ReadWindowContent content;
  bool readNext = false;
  // Counts CloseWindow calls, so a test can tell a controller closed its window exactly once.
  int closes = 0;
  QStringList groups;
  // Set by SetAddToList, whose two values set addChecked and addEnabled.
  bool addChecked = false;
  bool addEnabled = false;
  void ShowContent(const ReadWindowContent& c) override { content = c; }
  void SetReadNextVisible(bool visible) override { readNext = visible; }
  void CloseWindow() override { ++closes; }
  void BringToFront() override {}
  void SetGroups(const QStringList& g) override { groups = g; }
  void SetAddToList(bool checked, bool enabled) override {
    addChecked = checked;
    addEnabled = enabled;
  }
};

class ReadWindowControllerTest : public EventsFixture {
 protected:
  // Fixes the clock at 9:05, which the tests expect to read "9:05" and "7/3/2026".
  EventWindowPorts Ports() {
    EventWindowPorts ports{*queue, &Services(), engine.Get(), *settings};
    ports.now = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5)); };
    return ports;
  }
  // The message and contact of the event the fake windows were last asked to open.
  std::unique_ptr<ReadWindowController> ControllerForOpened(bool systemMode = false) {
    EXPECT_FALSE(windows.opened.empty());
    // Takes the most recent opening, so after a second OpenFirst the controller belongs to the
    // newer event.
    auto event = windows.opened.back().event;
    auto* kestrumEvent = static_cast<TKestrumEvent*>(event.Get());
    // The controller is given the event along with its message and roster item, just as a real
    // window would be.
    return std::make_unique<ReadWindowController>(view, Ports(), event, kestrumEvent->Message(),
                                                  kestrumEvent->RosterItem(), systemMode);
  }
  FakeReadView view;
};

TEST_F(ReadWindowControllerTest, ShowsTheSenderTheTimeAndTheMessage) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"), QStringLiteral("see you"));
  queue->OpenFirst();
  auto controller = ControllerForOpened();
  controller->Shown();
  EXPECT_EQ(view.content.caption, QStringLiteral("Message from Alice"));
  EXPECT_EQ(view.content.name, QStringLiteral("Alice"));
  EXPECT_EQ(view.content.jid, QStringLiteral("alice@example.org/work"));
  // The hour is not padded, and the date is written day/month/year.
  EXPECT_EQ(view.content.time, QStringLiteral("9:05"));
  EXPECT_EQ(view.content.date, QStringLiteral("7/3/2026"));
  EXPECT_EQ(view.content.body, QStringLiteral("see you"));
  // Alice is on the roster but no presence has been received from her, so the panel reads Offline.
  EXPECT_EQ(view.content.status, QStringLiteral("Offline"));
  EXPECT_TRUE(view.content.replyEnabled);
}

TEST_F(ReadWindowControllerTest, TheStatusPanelFollowsTheContact) {
  struct Case {
    const char* from;
    bool onRoster;
    const char* presence;  // nullptr: none received
    const char* status;
    QColor colour;
  };
  // Online and Free for Chat share green, Do Not Disturb is red, a stranger is blue and a server
  // address is green.
  const QColor green(0x00, 0x80, 0x00), red(0xFF, 0, 0), blue(0, 0, 0xFF);
  const std::vector<Case> cases{
      {"bob@example.org/a", true, "<presence from='bob@example.org/a'/>", "Online", green},
      {"carl@example.org/a", true, "<presence from='carl@example.org/a'><show>dnd</show></presence>", "Do Not Disturb",
       red},
      {"dora@example.org/a", true, "<presence from='dora@example.org/a'><show>chat</show></presence>", "Free for Chat",
       green},
      {"stranger@elsewhere.net/a", false, nullptr, "Not In List", blue},
      {"news.example.org", false, nullptr, "Server", green},
  };
  for (const Case& c : cases) {
    const QString from = QString::fromUtf8(c.from);
    // The bare address serves as both address and name; contacts from earlier cases stay on the
    // roster.
    if (c.onRoster) AddContact(BareJID(from), BareJID(from));
    if (c.presence) Receive(QString::fromUtf8(c.presence));
    Queue(QStringLiteral("Kestrum.Message"), from);
    // Each case queues one event and opens it, so the queue is empty again before the next case.
    queue->OpenFirst();
    auto controller = ControllerForOpened();
    controller->Shown();
    EXPECT_EQ(view.content.status, QString::fromUtf8(c.status)) << c.from;
    EXPECT_EQ(view.content.statusColour, c.colour) << c.from;
    // Reply is offered only when the sender has a user part, so the server case gets none.
    EXPECT_EQ(view.content.replyEnabled, from.contains(u'@')) << c.from;
  }
}

TEST_F(ReadWindowControllerTest, ASystemMessageIsTitledAsSuch) {
  Receive(QStringLiteral("<message from='example.org'><body>maintenance</body></message>"));
  queue->OpenFirst();
  ASSERT_TRUE(windows.opened.back().systemMode);
  auto controller = ControllerForOpened(true);
  controller->Shown();
  EXPECT_EQ(view.content.caption, QStringLiteral("System Message"));
  EXPECT_EQ(view.content.status, QStringLiteral("Server"));
}

TEST_F(ReadWindowControllerTest, ReadNextShowsWhileAnotherMessageFromTheContactWaits) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"), QStringLiteral("one"));
  // Messages from two resources of Alice both count toward Read next, since they match on the bare
  // address.
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/home"), QStringLiteral("two"));
  Queue(QStringLiteral("Kestrum.ChatMsg"), QStringLiteral("alice@example.org/home"), QStringLiteral("chat"));
  queue->OpenFirst();
  auto controller = ControllerForOpened();
  controller->Shown();
  EXPECT_TRUE(view.readNext);

  // ReadNext closes this view and opens the next normal message, the one from the home resource.
  controller->ReadNext();
  EXPECT_EQ(view.closes, 1);
  ASSERT_EQ(windows.opened.size(), 2u);
  EXPECT_EQ(windows.opened[1].body, QStringLiteral("two"));
  // Only the chat waits now; it does not count.
  controller->UpdateReadNext();
  EXPECT_FALSE(view.readNext);
}

TEST_F(ReadWindowControllerTest, ClosingCompletesTheEventOnce) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"));
  // The event is taken from the queue without being opened.
  auto event = queue->FirstFrom(QStringLiteral("alice@example.org"));
  // A window opened another way (a plugin) while the event still waits.
  auto* kestrumEvent = static_cast<TKestrumEvent*>(event.Get());
  ReadWindowController controller(view, Ports(), event, kestrumEvent->Message(), kestrumEvent->RosterItem(), false);
  lists.reapplied.clear();
  controller.Closed();
  // The second Closed must change nothing: the event is removed once and the lists reapply once.
  controller.Closed();
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_EQ(lists.reapplied.size(), 1);
}

TEST_F(ReadWindowControllerTest, TheSenderAskingForDisplayedNoticesGetsOne) {
  Receive(
      QStringLiteral("<message from='alice@example.org/work' id='m7'><body>read me</body>"
                     "<x xmlns='jabber:x:event'><displayed/></x></message>"));
  queue->OpenFirst();
  TakeSent();
  auto controller = ControllerForOpened();
  // Showing the window answers a displayed request: the notice goes to the full sender address and
  // carries the message id m7.
  controller->Shown();
  const QString sent = TakeSent().join(QString());
  EXPECT_THAT(sent.toStdString(), HasSubstr("to=\"alice@example.org/work\""));
  EXPECT_THAT(sent.toStdString(), HasSubstr("<displayed/>"));
  EXPECT_THAT(sent.toStdString(), HasSubstr("<id>m7</id>"));
}

TEST_F(ReadWindowControllerTest, ReplyClosesAndStartsAMessageToTheContact) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"));
  queue->OpenFirst();
  auto controller = ControllerForOpened();
  // An entry naming the message type and Alice's bare address is placed in the fake windows'
  // forward list before Reply runs.
  windows.forward << QStringLiteral("Kestrum.Message alice@example.org");
  controller->Reply();
  EXPECT_EQ(view.closes, 1);
}

TEST_F(ReadWindowControllerTest, TheRequestWindowOffersTheGroupsAndToAddAStranger) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  {
    auto roster = kapi::ReadRef(engine.Get(), &IStanzer::get_Roster);
    kapi::ComPtr<IJabberRosterItem> item;
    kapi::Check(roster->get_Items(0, item.Out()));
    kapi::Write(item.Get(), &IJabberRosterItem::put_Group, std::u16string_view(u"Friends"));
  }
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'><status>hi</status></presence>"));
  queue->OpenFirst();
  ASSERT_TRUE(windows.opened.back().subscription);
  auto* event = static_cast<TKestrumEvent*>(windows.opened.back().event.Get());
  SubscriptionWindowController controller(view, Ports(), *traffic, event, event->Message(), event->RosterItem());
  controller.Prepare();
  controller.Shown();
  // Unfiled comes first, followed by the roster's own groups.
  EXPECT_EQ(view.groups, (QStringList{QStringLiteral("Unfiled"), QStringLiteral("Friends")}));
  EXPECT_TRUE(view.addChecked);
  EXPECT_TRUE(view.addEnabled);
  EXPECT_EQ(view.content.caption, QStringLiteral("Subscription Request from dave@example.org"));
  // The body is the caption, a newline, and the request's status text.
  EXPECT_EQ(view.content.body, QStringLiteral("Subscription Request from dave@example.org\nhi"));
  EXPECT_EQ(view.content.jid, QStringLiteral("dave@example.org"));

  controller.Accept(true, QStringLiteral("Friends"));
  // The second Accept sends nothing more, so two presences remain and the view is closed only
  // once.
  controller.Accept(true, QStringLiteral("Friends"));  // a second click answers nothing more
  ASSERT_EQ(status.sent.size(), 2u);
  // The second presence goes to the full address, resource included.
  EXPECT_EQ(status.sent[1].jid, QStringLiteral("dave@example.org/x"));
  EXPECT_TRUE(TakeSent().join(QString()).contains(QStringLiteral("<group>Friends</group>")));
  EXPECT_EQ(view.closes, 1);
}

TEST_F(ReadWindowControllerTest, ARequestFromAListedContactCannotBeAddedAgain) {
  AddContact(QStringLiteral("dave@example.org"), QStringLiteral("Dave"));
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'/>"));
  queue->OpenFirst();
  auto* event = static_cast<TKestrumEvent*>(windows.opened.back().event.Get());
  SubscriptionWindowController controller(view, Ports(), *traffic, event, event->Message(), event->RosterItem());
  controller.Prepare();
  // A contact already on the roster leaves the add choice both unticked and disabled.
  EXPECT_FALSE(view.addChecked);
  EXPECT_FALSE(view.addEnabled);
  controller.Deny();
  ASSERT_EQ(status.sent.size(), 1u);
  // Deny sends a single Unsubscribed presence.
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Unsubscribed);
}

class FakeUnlistedView final : public UnlistedEventView {
 public:
  std::vector<SendableType> types;
  // Starts below zero so the ASSERT_GE later fails unless SetTypes set a selection.
  int selected = -2;
  QStringList errors;
  int accepted = 0;
  void SetTypes(const std::vector<SendableType>& t, int s) override {
    types = t;
    selected = s;
  }
  // Each rejected address adds one error text, so the list counts the rejections.
  void ShowInvalidJID(const QString& text) override { errors << text; }
  void Accept() override { ++accepted; }
};

TEST_F(ReadWindowControllerTest, TheUnlistedDialogOffersSendableTypesAndChecksTheAddress) {
  FakeUnlistedView unlisted;
  UnlistedEventController controller(unlisted, *queue, &Services(), QStringLiteral("Kestrum.ChatMsg"));
  controller.Prepare();
  QStringList ids;
  for (const auto& type : unlisted.types) ids << type.id;
  EXPECT_TRUE(ids.contains(QStringLiteral("Kestrum.Message")));
  EXPECT_TRUE(ids.contains(QStringLiteral("Kestrum.FileTrans")));
  // Only types a user can start are offered: headlines and subscription requests are left out.
  EXPECT_FALSE(ids.contains(QStringLiteral("Kestrum.Headline")));
  EXPECT_FALSE(ids.contains(QStringLiteral("Kestrum.AuthRequest")));
  ASSERT_GE(unlisted.selected, 0);
  EXPECT_EQ(unlisted.types[static_cast<std::size_t>(unlisted.selected)].id, QStringLiteral("Kestrum.ChatMsg"));

  // An empty address, one with no user part and one with two @ signs are each rejected, and none
  // of them accepts the dialog.
  for (const char* bad : {"", "@example.org", "a@b@c"}) {
    controller.Ok(QStringLiteral("Kestrum.Message"), QString::fromUtf8(bad));
    EXPECT_EQ(unlisted.accepted, 0) << bad;
  }
  EXPECT_EQ(unlisted.errors.size(), 3);
  EXPECT_EQ(unlisted.errors.front(), QStringLiteral("Please enter a valid Jabber ID (for example, user@server)."));

  controller.Ok(QStringLiteral("Kestrum.Message"), QStringLiteral("zed@example.org"));
  EXPECT_EQ(unlisted.accepted, 1);
  // Starting the message made the contact known as one not in the list.
  auto item = FindRosterItem(engine.Get(), &Services(), QStringLiteral("zed@example.org"));
  ASSERT_TRUE(item);
  EXPECT_EQ(kapi::ReadValue(item.Get(), &IJabberRosterItem::get_ItemType), ritTemp);
}

}  // namespace
}  // namespace kestrum::test
