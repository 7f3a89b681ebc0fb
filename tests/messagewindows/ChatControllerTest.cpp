// The chat window's behaviour on a fake view whose log is a real rich text control: what goes
// to the sending side, what stays in the entry when it fails, typing notices both ways and the
// history records.
#include <QTextBlock>
#include <QTextDocument>

#include "MessageWindowsFixture.h"
#include "core/TimerFactory.h"
#include "messaging/ChatController.h"
#include "messaging/ChatLog.h"
#include "messaging/TExRichEdit.h"
#include "support/FakeTimerFactory.h"

namespace kestrum::test {
namespace {

// Records what the controller pushes into plain fields. The log is a real ChatLog over a real rich
// edit, so tests read the rendered text.
class FakeChatView final : public ChatWindowView {
 public:
  // edit is declared before log, so it is built before log binds to it.
  FakeChatView() : log(edit) {}
  void SetContact(const QString& c, const QString& n, const QString& j) override {
    caption = c;
    name = n;
    jid = j;
  }
  QString EntryPlainText() const override { return entry; }
  QString EntryXhtml() const override { return entryXhtml; }
  void ClearEntry() override {
    entry.clear();
    entryXhtml.clear();
  }
  void FocusEntry() override {}
  void SetEnterSends(bool e) override { enterSends = e; }
  void SetFormattingEnabled(bool e) override { formatting = e; }
  void SetEntryFont(const TFontSetting&, const TFontSetting*) override {}
  TFontSetting EntryEndFont() const override { return {}; }
  void SetSecure(bool s) override { secure = s; }
  void SetStatusText(const QString& t) override { status = t; }
  QWidget* DialogParent() override { return nullptr; }
  void BringToFront() override { ++fronts; }
  void CloseWindow() override {}
  ChatLog& Log() override { return log; }
  bool IsActive() const override { return active; }
  void Alert() override { ++alerts; }

  QString caption, name, jid, entry, entryXhtml, status;
  bool enterSends = false, formatting = true, secure = false, active = true;
  int fronts = 0, alerts = 0;
  TExRichEdit edit;
  ChatLog log;
};

class ChatControllerTest : public MessageWindowsFixture {
 protected:
  // The contact is added before the controller is made, so the controller resolves the name Alice
  // for the caption; Shown then pushes the contact into the view.
  void SetUp() override {
    MessageWindowsFixture::SetUp();
    AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
    chat =
        std::make_unique<ChatController>(view, Ports(), ContactFor(Ports(), QStringLiteral("alice@example.org/desk")));
    chat->Shown();
  }
  void TearDown() override {
    chat.reset();
    MessageWindowsFixture::TearDown();
  }
  void Type(const QString& text) {
    view.entry = text;
    // Non-empty text gets a <body> wrapper as its formatted form, and empty text gets none.
    // EntryEdited is what drives the typing notices.
    view.entryXhtml = text.isEmpty() ? QString() : QStringLiteral("<body>") + text + QStringLiteral("</body>");
    chat->EntryEdited();
  }
  // The peer's message that asks for typing notices.
  void PeerAsksForNotices() {
    // The composing flag and the id m7 are what later typing notices answer with.
    chat->ShowIncoming(Message(QStringLiteral("hello"), jmeComposing, QStringLiteral("m7")).Get(), false);
  }
  // The factory's newest timer, taken to be the chat's typing timer.
  FakeTimer& TypingTimer() { return *timers.Timers().back(); }
  QString LogText() const { return view.edit.toPlainText(); }

  FakeChatView view;
  std::unique_ptr<ChatController> chat;
};

TEST_F(ChatControllerTest, ShowsTheContactAndSendsAChatMessageAskingForTypingNotices) {
  EXPECT_EQ(view.caption, QStringLiteral("Chat with Alice"));
  EXPECT_EQ(view.jid, QStringLiteral("alice@example.org/desk"));
  Type(QStringLiteral("how are you?"));
  chat->Send();
  ASSERT_EQ(sender.sent.size(), 1u);
  const OutgoingMessage& m = sender.sent[0];
  EXPECT_EQ(m.to, QStringLiteral("alice@example.org/desk"));
  EXPECT_EQ(m.type, mtChat);
  EXPECT_EQ(m.plainText, QStringLiteral("how are you?"));
  EXPECT_EQ(m.xhtml, QStringLiteral("<body>how are you?</body>"));
  // A fresh chat asks the peer for typing notices.
  EXPECT_TRUE(m.requestComposing);
  EXPECT_TRUE(view.entry.isEmpty());
  // A sent message is logged as Me plus the time stamp, then its text on a line of its own.
  EXPECT_EQ(LogText(), QStringLiteral("Me") + ChatLog::TimeStamp(now) + QStringLiteral("\nhow are you?\n"));
  EXPECT_EQ(TakeHistory(), QStringList{QStringLiteral("Kestrum.ChatMsg out alice@example.org how are you?")});
  EXPECT_TRUE(sounds.contains(QStringLiteral("Kestrum.Sound.MessageOut")));
}

TEST_F(ChatControllerTest, OnceThePeerAskedForNoticesOurMessagesNoLongerAsk) {
  PeerAsksForNotices();
  Type(QStringLiteral("fine"));
  chat->Send();
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_FALSE(sender.sent[0].requestComposing);
}

TEST_F(ChatControllerTest, AMessageThatDidNotGoStaysInTheEntryAndTheUserIsToldWhy) {
  struct Case {
    SendOutcome outcome;
    const char* reason;
  };
  // Not being connected brings a fixed reason; a failure carries its own.
  const std::vector<Case> cases{
      {{SendStatus::NotConnected, {}}, "You are not connected."},
      {{SendStatus::Failed, QStringLiteral("connection lost")}, "connection lost"},
  };
  for (const Case& c : cases) {
    // Each queued outcome answers only the next send.
    sender.outcomes.push_back(c.outcome);
    Type(QStringLiteral("do not lose me"));
    chat->Send();
    EXPECT_EQ(view.entry, QStringLiteral("do not lose me")) << c.reason;
    EXPECT_EQ(view.status, QStringLiteral("The message was not sent: ") + QString::fromUtf8(c.reason));
    EXPECT_TRUE(LogText().isEmpty()) << c.reason;
    EXPECT_TRUE(TakeHistory().isEmpty()) << c.reason;
  }
  // The next try goes and the status clears.
  chat->Send();
  EXPECT_TRUE(view.entry.isEmpty());
  EXPECT_TRUE(view.status.isEmpty());
  // The count is three: the fake records both failed attempts and the one that went.
  EXPECT_EQ(sender.sent.size(), 3u);
}

TEST_F(ChatControllerTest, PlainTextOnlySendsNoFormattedPart) {
  settings->sendPlainTextOnly = true;
  // Shown runs again so the controller reads the changed setting.
  chat->Shown();
  EXPECT_FALSE(view.formatting);
  Type(QStringLiteral("plain"));
  chat->Send();
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_TRUE(sender.sent[0].xhtml.isEmpty());
}

TEST_F(ChatControllerTest, IncomingFormattedTextIsShownUnlessOnlyPlainTextIsWanted) {
  const QString xhtml = QStringLiteral("<body><strong>bold</strong> move</body>");
  for (const bool plainOnly : {false, true}) {
    view.edit.clear();
    settings->receivePlainTextOnly = plainOnly;
    chat->ShowIncoming(Message(QStringLiteral("*bold* move"), 0, {}, {}, xhtml).Get(), true);
    // Block 0 holds the sender line and block 1 the body.
    const QTextBlock body = view.edit.document()->findBlockByNumber(1);
    // Plain-only shows the plain alternative, asterisks and all; otherwise the XHTML renders as
    // bold move, in bold.
    EXPECT_EQ(body.text(), plainOnly ? QStringLiteral("*bold* move") : QStringLiteral("bold move")) << plainOnly;
    EXPECT_EQ(body.begin().fragment().charFormat().fontWeight() == QFont::Bold, !plainOnly) << plainOnly;
  }
}

TEST_F(ChatControllerTest, IncomingMessagesAreRecordedUnlessTheyCameWithAQueuedEvent) {
  // The second call's true marks a message that came with a queued event: only the first is
  // recorded, though both play the sound.
  chat->ShowIncoming(Message(QStringLiteral("live")).Get(), false);
  chat->ShowIncoming(Message(QStringLiteral("queued")).Get(), true);
  EXPECT_EQ(TakeHistory(), QStringList{QStringLiteral("Kestrum.ChatMsg in alice@example.org live")});
  EXPECT_EQ(sounds.count(QStringLiteral("Kestrum.Sound.ChatMsgIn")), 2);
}

TEST_F(ChatControllerTest, AnInactiveWindowFlashesAndChatToFrontRaisesIt) {
  view.active = true;
  chat->ShowIncoming(Message(QStringLiteral("one")).Get(), false);
  EXPECT_EQ(view.alerts, 0);
  EXPECT_EQ(view.fronts, 0);
  // Only an inactive window is alerted, and chatToFront raises it as well.
  view.active = false;
  settings->chatToFront = true;
  chat->ShowIncoming(Message(QStringLiteral("two")).Get(), false);
  EXPECT_EQ(view.alerts, 1);
  EXPECT_EQ(view.fronts, 1);
}

TEST_F(ChatControllerTest, ThePeersTypingShowsInTheStatusBarUntilItsNextMessage) {
  chat->ShowIncoming(Message(QString(), jmeComposing, {}, QStringLiteral("m1")).Get(), false);
  EXPECT_EQ(view.status, QStringLiteral("Alice is typing a message..."));
  // RequestID keeps the id of the composing notice.
  EXPECT_EQ(chat->RequestID(), QStringLiteral("m1"));
  chat->ShowIncoming(Message(QStringLiteral("done typing")).Get(), false);
  EXPECT_TRUE(view.status.isEmpty());
  // A notice without the composing flag clears it too.
  chat->ShowIncoming(Message(QString(), jmeComposing, {}, QStringLiteral("m1")).Get(), false);
  // An empty message without the flag also clears the status. Neither notice writes to the log, so
  // done typing appears once.
  chat->ShowIncoming(Message(QString(), 0, {}, QStringLiteral("m1")).Get(), false);
  EXPECT_TRUE(view.status.isEmpty());
  EXPECT_EQ(LogText().count(QStringLiteral("done typing")), 1);
}

TEST_F(ChatControllerTest, TypingNoticesGoOnlyAfterThePeerAskedAndEndWhenTheEntryEmptiesOrTypingPauses) {
  Type(QStringLiteral("h"));
  EXPECT_TRUE(sender.notices.empty()) << "nobody asked";

  PeerAsksForNotices();
  // Typing h, then h again, then hi sends a single composing notice: one per stretch of typing.
  Type(QStringLiteral("h"));
  Type(QStringLiteral("hi"));
  ASSERT_EQ(sender.notices.size(), 1u);
  EXPECT_EQ(sender.notices[0].eventsId, QStringLiteral("m7"));
  EXPECT_EQ(sender.notices[0].to, QStringLiteral("alice@example.org/desk"));
  EXPECT_TRUE(sender.notices[0].composing);
  EXPECT_EQ(TypingTimer().Interval(), ComposingNotices::kTypingPause);

  // Emptying the entry ends typing with a stop notice and stops the pause timer.
  Type(QString());
  ASSERT_EQ(sender.notices.size(), 2u);
  EXPECT_FALSE(sender.notices[1].composing);
  EXPECT_FALSE(TypingTimer().IsActive());

  Type(QStringLiteral("again"));
  ASSERT_EQ(sender.notices.size(), 3u);
  EXPECT_TRUE(sender.notices[2].composing);
  // Fire returns whether the timer was active; the pause ends typing with a stop notice.
  ASSERT_TRUE(TypingTimer().Fire());
  ASSERT_EQ(sender.notices.size(), 4u);
  EXPECT_FALSE(sender.notices[3].composing);

  // Sending ends the typing without a notice of its own; the cleared entry sends none either.
  Type(QStringLiteral("again!"));
  // again! restarts typing with notice five. Send ends the typing silently, so the count stays at
  // five and the timer is idle.
  chat->Send();
  EXPECT_EQ(sender.notices.size(), 5u);
  EXPECT_FALSE(TypingTimer().IsActive());
  EXPECT_FALSE(TypingTimer().Fire());
}

TEST_F(ChatControllerTest, ARefusedEncryptionAsksAndGoesInTheClearOnlyOnYes) {
  // A default encryptor shows the window as secure once Shown runs.
  encryption.defaultEncryptor = MakeTestEncryptor();
  chat->Shown();
  EXPECT_TRUE(view.secure);
  for (const bool yes : {false, true}) {
    sender.sent.clear();
    sender.outcomes.push_back({SendStatus::EncryptionRefused, {}});
    Type(QStringLiteral("secret"));
    chat->Send();
    ASSERT_TRUE(encryption.insecureAnswer) << yes;
    // The callback is taken and cleared, so the next pass asserts a fresh question.
    std::exchange(encryption.insecureAnswer, nullptr)(yes);
    if (yes) {
      // The refused attempt is recorded too, so the retry in the clear is the second send, with no
      // encryptor.
      ASSERT_EQ(sender.sent.size(), 2u);
      EXPECT_FALSE(sender.sent[1].encryptor);
      EXPECT_TRUE(view.entry.isEmpty());
      EXPECT_FALSE(view.secure) << "it went in the clear";
    } else {
      EXPECT_EQ(sender.sent.size(), 1u);
      EXPECT_EQ(view.entry, QStringLiteral("secret"));
      EXPECT_TRUE(view.secure);
      EXPECT_FALSE(view.status.isEmpty());
    }
  }
  // An encrypted message afterwards shows the window secure again.
  Type(QStringLiteral("hush"));
  // The outcome queue is empty now, so this send goes through and the window shows secure.
  chat->Send();
  EXPECT_TRUE(view.secure);
}

TEST_F(ChatControllerTest, ClosingCompletesTheEventsTheWindowTook) {
  auto first = Queue(QStringLiteral("Kestrum.ChatMsg"), QStringLiteral("alice@example.org/desk"));
  auto second = Queue(QStringLiteral("Kestrum.ChatMsg"), QStringLiteral("alice@example.org/desk"));
  chat->TakeEvent(first.Get());
  // Both events are handed to the window while the queue still counts them.
  chat->TakeEvent(second.Get());
  ASSERT_EQ(queue->Count(), 2);
  chat->Closed();
  // A second Closed is tolerated, and the queue ends empty either way.
  chat->Closed();
  EXPECT_EQ(queue->Count(), 0);
}

}  // namespace
}  // namespace kestrum::test
