// The status controller: the presence each status sends, choosing a status while offline, the
// status after a lost connection, the refused invisible status, directed presences and what
// the status display shows.
#include <QCoreApplication>

#include "StatusFixture.h"
#include "kapi/QtString.h"
#include "status/StatusCodes.h"

namespace kestrum::test {
namespace {

using namespace std::chrono_literals;

// The fixture adds three helpers on top of StatusFixture: default stored messages, bringing up a
// stream that was started offline, and feeding incoming text to the engine directly.
class Status : public StatusFixture {
 protected:
  // Stores one default message for each of available, chat, away, xa and dnd, so every expected
  // presence below can name its status text. Tests that skip this see statuses with no stored
  // text.
  void DefaultMessages() {
    AddMessage(status::kAvailable, QStringLiteral("desk"), QStringLiteral("At my desk"), true);
    AddMessage(status::kFreeForChat, QStringLiteral("chat"), QStringLiteral("Talk to me"), true);
    AddMessage(status::kAway, QStringLiteral("lunch"), QStringLiteral("Out for lunch"), true);
    AddMessage(status::kExtendedAway, QStringLiteral("gone"), QStringLiteral("Gone home"), true);
    AddMessage(status::kDoNotDisturb, QStringLiteral("busy"), QStringLiteral("Busy writing"), true);
  }
  // The connection that a status chosen offline started comes up.
  void StreamOpens() {
    // The client's header comes first, then the server answers with header id s1. Seeing
    // jabber:iq:auth afterwards shows the client has reached the login step.
    ASSERT_TRUE(ServerGot("<stream:stream"));
    server->Send(LoopbackServer::Header("s1"));
    ASSERT_TRUE(ServerGot("jabber:iq:auth"));
  }
  // Text the engine received as if from the server.
  void Receive(const QString& text) {
    // Incoming text goes through the engine's debug interface instead of the loopback socket, so
    // it is parsed as if received, with no network wait.
    auto debug = engine.As<IJCDebugSupport>();
    ASSERT_TRUE(debug);
    kapi::Check(debug->DebugData(kapi::ToBStr(text).Get()));
    // Delivers the queued events, so the controller has reacted before the test checks the status.
    QCoreApplication::sendPostedEvents();
  }
};

TEST_F(Status, EachStatusSendsItsPresenceWithoutPriority) {
  DefaultMessages();
  ConnectAndComplete();
  struct Case {
    int code;
    const char* sent;
  };
  // The cases run in order on one connection. Invisible comes right after dnd and so carries dnd's
  // text "Busy writing". The last case returns to available with "At my desk".
  for (const Case& c : {
           Case{status::kFreeForChat,
                R"(<presence type="available"><show>chat</show><status>Talk to me</status></presence>)"},
           Case{status::kAway,
                R"(<presence type="available"><show>away</show><status>Out for lunch</status></presence>)"},
           Case{status::kExtendedAway,
                R"(<presence type="available"><show>xa</show><status>Gone home</status></presence>)"},
           Case{status::kDoNotDisturb,
                R"(<presence type="available"><show>dnd</show><status>Busy writing</status></presence>)"},
           // Invisible keeps the text of the status before it.
           Case{status::kInvisible, R"(<presence type="invisible"><status>Busy writing</status></presence>)"},
           Case{status::kAvailable, R"(<presence type="available"><status>At my desk</status></presence>)"},
       }) {
    SCOPED_TRACE(c.code);
    status->ChooseStatus(c.code);
    EXPECT_EQ(status->StatusCode(), c.code);
    EXPECT_EQ(LastPresence(), QString::fromUtf8(c.sent));
    // On the wire the engine's id comes before the type.
    EXPECT_TRUE(ServerGot(std::string(c.sent).substr(std::string("<presence ").size())));
    EXPECT_EQ(statusView.shown.back().buttonIconId, status::IconId(c.code));
  }
  // Searches the whole trace, not only the presences.
  EXPECT_FALSE(view.trace.join(QString()).contains(QStringLiteral("<priority"))) << "no priority is ever set";
}

// With no stored messages, away has no text, so only the show element is sent.
TEST_F(Status, AStatusWithoutStoredMessageSendsNoText) {
  ConnectAndComplete();
  status->ChooseStatus(status::kAway);
  EXPECT_EQ(LastPresence(), QStringLiteral(R"(<presence type="available"><show>away</show></presence>)"));
}

TEST_F(Status, AwayChosenOfflineIsStoredConnectsAndIsAnnouncedWithTheAvailableText) {
  DefaultMessages();
  UseProfile(QStringLiteral("localhost"), true);
  status->ChooseStatus(status::kAway);
  EXPECT_EQ(status->StatusCode(), status::kAway);
  // Choosing a status while offline starts a connection.
  EXPECT_TRUE(controller->IsConnecting());
  StreamOpens();
  // The stream is open but the login is not complete, so no presence may go out yet.
  EXPECT_TRUE(SentPresences().isEmpty()) << "nothing is announced before the login";

  Complete();
  EXPECT_EQ(status->StatusCode(), status::kAway);
  // Away's own default "Out for lunch" is not used: a status chosen offline is announced with the
  // available default, "At my desk".
  EXPECT_EQ(LastPresence(),
            QStringLiteral(R"(<presence type="available"><show>away</show><status>At my desk</status></presence>)"));
}

TEST_F(Status, ChangedTextIsAnnouncedAndAStoredMessageReplacesIt) {
  DefaultMessages();
  // This is a second, non-default away message, so StoredMessageNames lists both away names and no
  // others.
  AddMessage(status::kAway, QStringLiteral("meeting"), QStringLiteral("In a meeting"), false);
  ConnectAndComplete();
  status->ChooseStatus(status::kAway);
  // The '<' typed by the user goes out escaped as &lt;.
  status->ChangeStatusText(QStringLiteral("Back at <3"));
  EXPECT_EQ(LastPresence(),
            QStringLiteral(R"(<presence type="available"><show>away</show><status>Back at &lt;3</status></presence>)"));
  EXPECT_EQ(status->StoredMessageNames(), (QStringList{QStringLiteral("lunch"), QStringLiteral("meeting")}));
  // Choosing a stored message by name sets its text and announces it at once.
  status->ChooseStoredMessage(QStringLiteral("meeting"));
  EXPECT_EQ(status->StatusText(), QStringLiteral("In a meeting"));
  EXPECT_EQ(LastPresence(),
            QStringLiteral(R"(<presence type="available"><show>away</show><status>In a meeting</status></presence>)"));
}

// After a lost connection the next completed login announces what the user had chosen.
TEST_F(Status, AReconnectAnnouncesTheChosenStatusAgain) {
  DefaultMessages();
  struct Case {
    const char* name;
    std::function<void()> beforeLoss;
    std::function<void()> afterLoss;
    const char* announced;
  };
  // The expected texts differ by case. A set text survives the reconnect. The failed attempt and
  // the choice made after the loss get the available default "At my desk". The idle-poll case
  // keeps dnd's "Busy writing".
  const Case cases[] = {
      {"chosen status and text",
       [&] { status->ChangeStatusText(QStringLiteral("Writing a book")); },
       {},
       R"(<presence type="available"><show>dnd</show><status>Writing a book</status></presence>)"},
      {"through a failed attempt",
       {},
       [&] { controller->OnError(jcsCommHostNotFound); },
       R"(<presence type="available"><show>dnd</show><status>At my desk</status></presence>)"},
      {"not the automatic step",
       [&] { Poll(300s); },
       {},
       R"(<presence type="available"><show>dnd</show><status>Busy writing</status></presence>)"},
      {"the user's choice after the loss wins",
       {},
       [&] { status->ChooseStatus(status::kFreeForChat); },
       R"(<presence type="available"><show>chat</show><status>At my desk</status></presence>)"},
  };
  // Each pass ends with OnDisconnect and Disconnect, so the next pass starts offline again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Busy chosen offline: announced with the available text by the first login.
    status->ChooseStatus(status::kDoNotDisturb);
    Complete();
    ASSERT_EQ(status->StatusCode(), status::kDoNotDisturb);
    // Each case runs its hooks at one of two points: before the loss or after it.
    if (c.beforeLoss) c.beforeLoss();
    controller->OnError(jcsCommConnectionResetByPeer);
    // After a lost connection the status reads offline, yet the choice is still announced at the
    // next login.
    ASSERT_EQ(status->StatusCode(), status::kOffline);
    if (c.afterLoss) c.afterLoss();
    Complete();
    EXPECT_EQ(LastPresence(), QString::fromUtf8(c.announced));
    controller->OnDisconnect();
    controller->Disconnect();
  }
}

TEST_F(Status, AfterTheUsersOwnDisconnectTheNextLoginIsAvailable) {
  DefaultMessages();
  ConnectAndComplete();
  status->ChooseStatus(status::kDoNotDisturb);
  controller->Disconnect();
  // The user's own disconnect announces unavailable with the current text.
  EXPECT_EQ(LastPresence(), QStringLiteral(R"(<presence type="unavailable"><status>Busy writing</status></presence>)"));
  ASSERT_TRUE(ServerGot("</stream:stream>"));
  // Waits until the engine has seen the close, so the OnDisconnect below matches the engine's real
  // state.
  ASSERT_TRUE(Until([&] { return !EngineConnected(); }));
  controller->OnDisconnect();
  Complete();
  // Unlike after a lost connection, the dnd choice is not kept: the next login is available with
  // the available default text.
  EXPECT_EQ(status->StatusCode(), status::kAvailable);
  EXPECT_EQ(status->StatusText(), QStringLiteral("At my desk"));
}

// Servers of today do not know invisible: an error back from our own account or server
// restores the status before it.
TEST_F(Status, ARefusedInvisibleFallsBackAndTellsTheUser) {
  DefaultMessages();
  struct Case {
    const char* from;  // the error's sender; empty: no sender
    bool fallsBack;
  };
  ConnectAndComplete();
  // Errors from our own full JID, from the server domain or with no sender cause a fallback. An
  // error from a peer does not.
  for (const Case& c : {Case{"user@localhost/home", true}, Case{"localhost", true}, Case{"", true},
                        Case{"peer@localhost/desk", false}}) {
    SCOPED_TRACE(c.from);
    // Dnd is chosen at the start of every pass, so the fallback target is dnd and the invisible
    // presence carries its text, even after a pass that stayed invisible.
    status->ChooseStatus(status::kDoNotDisturb);
    status->ChooseStatus(status::kInvisible);
    ASSERT_TRUE(ServerGot(R"(type="invisible"><status>Busy writing</status>)"));
    // Notices pile up over the passes, so each pass counts relative to the count before it.
    const int noticesBefore = notices.CountOf(QStringLiteral("SInvisibleRefused"));
    // An empty sender leaves the from attribute out altogether.
    const QString from = *c.from ? QStringLiteral(" from='%1'").arg(QString::fromUtf8(c.from)) : QString();
    Receive(QStringLiteral("<presence type='error'%1><error code='400' type='modify'>"
                           "<bad-request xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>")
                .arg(from));
    if (c.fallsBack) {
      EXPECT_EQ(status->StatusCode(), status::kDoNotDisturb);
      EXPECT_EQ(
          LastPresence(),
          QStringLiteral(R"(<presence type="available"><show>dnd</show><status>Busy writing</status></presence>)"));
      EXPECT_EQ(notices.CountOf(QStringLiteral("SInvisibleRefused")), noticesBefore + 1);
      EXPECT_EQ(statusView.shown.back().buttonIconId, status::IconId(status::kDoNotDisturb));
    } else {
      EXPECT_EQ(status->StatusCode(), status::kInvisible);
      EXPECT_EQ(notices.CountOf(QStringLiteral("SInvisibleRefused")), noticesBefore);
    }
  }
}

TEST_F(Status, InvisibleChosenOfflineFallsBackToAvailable) {
  DefaultMessages();
  UseProfile(QStringLiteral("localhost"), true);
  status->ChooseStatus(status::kInvisible);
  StreamOpens();
  Complete();
  // Invisible chosen offline is sent with the available text, like any other status chosen
  // offline.
  ASSERT_EQ(LastPresence(), QStringLiteral(R"(<presence type="invisible"><status>At my desk</status></presence>)"));
  Receive(QStringLiteral("<presence type='error' from='localhost'><error code='400' type='modify'/></presence>"));
  // Nothing was chosen before invisible, so the fallback is available.
  EXPECT_EQ(status->StatusCode(), status::kAvailable);
  EXPECT_EQ(LastPresence(), QStringLiteral(R"(<presence type="available"><status>At my desk</status></presence>)"));
}

TEST_F(Status, DirectedPresencesGoToTheFullOrBareJid) {
  struct Case {
    const char* jid;
    bool full;
    PresenceKind kind;
    const char* text;
    int show;
    const char* sent;
  };
  for (const Case& c : {
           Case{
               "peer@localhost/desk", true, PresenceKind::Available, "hi", status::kDoNotDisturb,
               R"(<presence to="peer@localhost/desk" type="available"><show>dnd</show><status>hi</status></presence>)"},
           Case{"peer@localhost/desk", false, PresenceKind::Unavailable, "", 0,
                R"(<presence to="peer@localhost" type="unavailable"/>)"},
           Case{"icq.localhost", true, PresenceKind::Subscribed, "", status::kAway,
                R"(<presence to="icq.localhost" type="subscribed"/>)"},
       }) {
    SCOPED_TRACE(c.sent);
    status->SendDirectedPresence(QString::fromUtf8(c.jid), c.full, c.kind, QString::fromUtf8(c.text), c.show);
    EXPECT_EQ(LastPresence(), QString::fromUtf8(c.sent));
  }
}

TEST_F(Status, TheDisplayTellsConnectedFromOfflineAndLostByError) {
  // Reconnecting is switched off before the connection is lost further down.
  settings->autoReconnect = false;
  status->ShowStatus();
  StatusDisplay shown = statusView.shown.back();
  EXPECT_EQ(shown.buttonCaption, QStringLiteral("Offline"));
  EXPECT_EQ(shown.trayIconId, status::IconId(status::kOffline));
  EXPECT_EQ(shown.trayHint, QStringLiteral("Kestrum: Offline"));
  EXPECT_EQ(shown.windowCaption, QStringLiteral("Kestrum")) << "no account: the program's name";

  ConnectAndComplete();
  status->ChooseStatus(status::kDoNotDisturb);
  shown = statusView.shown.back();
  EXPECT_EQ(shown.buttonCaption, QStringLiteral("Do Not Disturb"));
  EXPECT_EQ(shown.buttonIconId, status::IconId(status::kDoNotDisturb));
  EXPECT_EQ(shown.trayIconId, status::IconId(status::kDoNotDisturb));
  EXPECT_EQ(shown.trayHint, QStringLiteral("Kestrum: Do Not Disturb"));
  EXPECT_EQ(shown.windowCaption, QStringLiteral("user"));

  // The engine is dropped first and then the error is reported, so this counts as lost by error.
  // The tray then gets its own disconnected icon and hint, while the button says Offline.
  engine->ForceDisconnect();
  controller->OnError(jcsCommConnectionResetByPeer);
  shown = statusView.shown.back();
  EXPECT_EQ(shown.buttonCaption, QStringLiteral("Offline"));
  EXPECT_EQ(shown.buttonIconId, status::IconId(status::kOffline));
  EXPECT_EQ(shown.trayIconId, status::DisconnectedIconId());
  EXPECT_EQ(shown.trayHint, QStringLiteral("Kestrum: Disconnected"));
}

TEST_F(Status, ContactStatusMessageShowsTheRosterContactsText) {
  // The roster push gives peer@localhost a roster entry. Only roster contacts get a status message
  // shown.
  Receive(
      QStringLiteral("<iq type='set' id='r1'><query xmlns='jabber:iq:roster'>"
                     "<item jid='peer@localhost' name='Peer' subscription='both'/></query></iq>"));
  Receive(QStringLiteral("<presence from='peer@localhost/desk'><status>On a &lt;train&gt;</status></presence>"));
  status->ShowContactStatusMessage(QStringLiteral("peer@localhost/desk"));
  status->ShowContactStatusMessage(QStringLiteral("stranger@localhost"));
  // The shown JID has no resource and the text arrives unescaped. The stranger, who is not in the
  // roster, adds nothing.
  EXPECT_EQ(contactStatusShown, QStringList{QStringLiteral("peer@localhost|On a <train>")});
}

}  // namespace
}  // namespace kestrum::test
