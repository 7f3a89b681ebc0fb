// The compose and chat windows themselves, offscreen, reached the way the program reaches them:
// through the events, the incoming traffic of a real engine and the send actions. Pictures of
// both windows go to the temporary folder for a look.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include "MessageWindowsFixture.h"
#include "contacts/TContactListEx.h"
#include "eventwindows/EventWindows.h"
#include "eventwindows/TMsgReadForm.h"
#include "messaging/ChatController.h"
#include "messaging/ChatLog.h"
#include "messaging/ComposeController.h"
#include "messaging/MessageEntryTools.h"
#include "messaging/TChatMsgForm.h"
#include "messaging/TExRichEdit.h"
#include "messaging/TMsgSendForm.h"

namespace kestrum::test {
namespace {

// Every test starts with the contact known by a display name, which is why the titles show that
// name rather than the address.
class MessageWindowsTest : public MessageWindowsFixture {
 protected:
  void SetUp() override {
    MessageWindowsFixture::SetUp();
    AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  }
  template <class T = QWidget>
  static T* Child(QWidget* window, const char* name) {
    auto* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(child) << name;
    return child;
  }
  static void Picture(QWidget* window, const QString& name) { window->grab().save(QDir::temp().filePath(name)); }
  // Press and release are delivered synchronously with sendEvent. The text is empty, so only the
  // key code and modifiers count, and autoRepeat lets a test imitate a held key.
  static void PressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &release);
  }
  // Focus is set first, as it would be for a user typing.
  static void TypeInto(TExRichEdit& entry, const QString& text) {
    entry.setFocus();
    QTest::keyClicks(&entry, text);
  }
};

// A chat window is keyed by the contact's bare address. Other resources and different letter case
// reach the same window, while a second contact gets a window of its own.
TEST_F(MessageWindowsTest, OneChatWindowPerContactWhateverTheResource) {
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  TChatMsgForm* first = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Chat with Alice"));
  messageWindows->StartChat(QStringLiteral("Alice@example.org/phone"));
  // Going through the shared environment reaches the same MessageWindows instance, so the count
  // stays at one.
  SharedEnvironment().messageWindows->StartChat(QStringLiteral("alice@example.org/desk"));
  EXPECT_EQ(messageWindows->OpenWindows().size(), 1);
  messageWindows->StartChat(QStringLiteral("bob@example.org"));
  EXPECT_EQ(messageWindows->OpenWindows().size(), 2);
  // Once closed, the next chat opens a new window.
  first->close();
  // The closed window is only removed once its deferred deletion runs.
  Settle();
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  // Two windows: the second contact's and the newly opened one.
  EXPECT_EQ(messageWindows->OpenWindows().size(), 2);
  EXPECT_TRUE(messageWindows->ChatWindow(QStringLiteral("alice@example.org")));
}

// Both messages wait in the queue. Opening the first starts the chat, and openWaitingChats pulls
// in the second, so the queue ends empty and both appear in order. Later messages bypass the queue
// once the window is open.
TEST_F(MessageWindowsTest, ChatEventsFromTheQueueLandInOneWindowAndCompleteWhenItCloses) {
  Receive(QStringLiteral("<message from='alice@example.org/desk' type='chat' id='a1'><body>first</body></message>"));
  Receive(QStringLiteral("<message from='alice@example.org/desk' type='chat' id='a2'><body>second</body></message>"));
  ASSERT_EQ(queue->Count(), 2);
  queue->OpenFirst();
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat);
  EXPECT_EQ(queue->Count(), 0) << "the window opened the other waiting chat";
  const QString log = chat->Conversation().toPlainText();
  EXPECT_LT(log.indexOf(QStringLiteral("first")), log.indexOf(QStringLiteral("second")));
  EXPECT_TRUE(log.contains(QStringLiteral("Alice")));
  EXPECT_TRUE(windows.opened.empty()) << "no read window for a chat";
  // Once open, further chat messages go straight to it and are not queued.
  Receive(QStringLiteral("<message from='alice@example.org/phone' type='chat' id='a3'><body>third</body></message>"));
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_TRUE(chat->Conversation().toPlainText().contains(QStringLiteral("third")));
  const QStringList records = TakeHistory();
  // The record carries the bare address although the message came from another resource.
  EXPECT_TRUE(records.contains(QStringLiteral("Kestrum.ChatMsg in alice@example.org third")))
      << records.join(u'|').toStdString();
}

// A composing event without a body sets the status line. The next real message clears it and goes
// straight to the open window instead of the queue.
TEST_F(MessageWindowsTest, ThePeersTypingNoticeShowsAndClearsInTheOpenWindow) {
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat);
  auto* status = Child<QLabel>(chat, "StatusBar");
  Receive(
      QStringLiteral("<message from='alice@example.org/desk' type='chat'>"
                     "<x xmlns='jabber:x:event'><composing/><id>c1</id></x></message>"));
  EXPECT_EQ(status->text(), QStringLiteral("Alice is typing a message..."));
  Receive(QStringLiteral("<message from='alice@example.org/desk' type='chat' id='c2'><body>there</body></message>"));
  EXPECT_TRUE(status->text().isEmpty());
  EXPECT_EQ(queue->Count(), 0);
}

// An error reply opens the chat and adds a status line instead of queuing a new event. %1 takes an
// optional text element, so both forms of the error share one template.
TEST_F(MessageWindowsTest, AReturnedMessageIsALineInTheChatNeverANewMessage) {
  const QString error = QStringLiteral(
      "<message from='alice@example.org/desk' type='error' id='x1'><body>are you there?</body>"
      "<error code='503' type='cancel'><service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>%1</error>"
      "</message>");
  Receive(error.arg(QStringLiteral("<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>Recipient is offline</text>")));
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat) << "the chat opens to say so";
  EXPECT_TRUE(chat->Conversation().toPlainText().contains(QStringLiteral("* Not delivered: Recipient is offline")))
      << chat->Conversation().toPlainText().toStdString();
  // Without a text the condition says what happened; the same window takes it.
  Receive(error.arg(QString()));
  // Without a text, the condition's name is shown with its hyphen turned into a space.
  EXPECT_TRUE(chat->Conversation().toPlainText().contains(QStringLiteral("* Not delivered: service unavailable")));
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_TRUE(windows.opened.empty());
  EXPECT_EQ(messageWindows->OpenWindows().size(), 1);
}

// A status line for a contact with no open chat opens nothing and is not kept for later; the log
// below holds only the second line.
TEST_F(MessageWindowsTest, StatusLinesGoOnlyToAnOpenChat) {
  messageWindows->AddStatusLine(QStringLiteral("alice@example.org/desk"), QStringLiteral("User is Available"));
  EXPECT_TRUE(messageWindows->OpenWindows().isEmpty());
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  messageWindows->AddStatusLine(QStringLiteral("alice@example.org/desk"), QStringLiteral("User is Available"));
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat);
  const QTextDocument& log = *chat->Conversation().document();
  EXPECT_EQ(log.toPlainText(), QStringLiteral("* User is Available\n"));
  // The first fragment of the first block is the status line, so its colour is read directly.
  EXPECT_EQ(log.begin().begin().fragment().charFormat().foreground().color(), ChatLog::kStatusColour);
}

// Ctrl+Enter always sends, plain Enter sends only when enterSendsChat is set, and Shift+Enter
// never does. Each case closes its window, so the next StartChat builds a fresh one under the new
// setting.
TEST_F(MessageWindowsTest, CtrlEnterSendsOnceAndEnterSendsOnlyWhenSet) {
  struct Case {
    const char* what;
    bool enterSendsChat;
    Qt::KeyboardModifiers modifiers;
    bool sends;
  };
  const std::vector<Case> cases{
      {"Ctrl+Enter", false, Qt::ControlModifier, true},
      {"Ctrl+Enter with Enter sending", true, Qt::ControlModifier, true},
      {"Enter with Enter sending", true, Qt::NoModifier, true},
      {"Enter alone breaks the line", false, Qt::NoModifier, false},
      {"Shift+Enter breaks the line", true, Qt::ShiftModifier, false},
  };
  for (const Case& c : cases) {
    settings->enterSendsChat = c.enterSendsChat;
    messageWindows->StartChat(QStringLiteral("alice@example.org"));
    TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
    ASSERT_TRUE(chat) << c.what;
    // Sends from earlier cases would otherwise still be counted.
    sender.sent.clear();
    TypeInto(chat->Entry(), QStringLiteral("line"));
    PressKey(&chat->Entry(), Qt::Key_Return, c.modifiers);
    // A held key repeats: that sends nothing more.
    PressKey(&chat->Entry(), Qt::Key_Return, c.modifiers, true);
    PressKey(&chat->Entry(), Qt::Key_Return, c.modifiers, true);
    EXPECT_EQ(sender.sent.size(), c.sends ? 1u : 0u) << c.what;
    if (c.sends) {
      EXPECT_EQ(sender.sent[0].plainText, QStringLiteral("line")) << c.what;
      EXPECT_TRUE(chat->Entry().toPlainText().isEmpty()) << c.what;
      // One line in the log, and no empty one after it.
      EXPECT_TRUE(chat->Conversation().toPlainText().endsWith(QStringLiteral("\nline\n"))) << c.what;
    } else {
      EXPECT_TRUE(chat->Entry().toPlainText().startsWith(QStringLiteral("line"))) << c.what;
      // "line" has 4 characters, so a longer entry means Enter added a line break.
      EXPECT_GT(chat->Entry().toPlainText().size(), 4) << c.what;
    }
    // Closing and settling removes the window, so the next case opens a new chat.
    chat->close();
    Settle();
  }
}

TEST_F(MessageWindowsTest, TheSendButtonSendsTheFormattedEntry) {
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat);
  // Bold is switched on before typing, so the typed text carries it and the XHTML marks it as
  // strong.
  Child<QAbstractButton>(chat, "btnBold")->click();
  TypeInto(chat->Entry(), QStringLiteral("loud"));
  Child<QAbstractButton>(chat, "btnSend")->click();
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].plainText, QStringLiteral("loud"));
  EXPECT_TRUE(sender.sent[0].xhtml.contains(QStringLiteral("<strong>loud</strong>")))
      << sender.sent[0].xhtml.toStdString();
}

// The picker's answer names the main contact again, yet only three messages go out. The extra
// recipients come first and the main contact last. Only one history record is written, for the
// main contact.
TEST_F(MessageWindowsTest, ComposeToTwoExtraRecipientsSendsThreeAndRecordsOnce) {
  SharedEnvironment().messageWindows->StartMessage(QStringLiteral("alice@example.org"));
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(compose);
  EXPECT_EQ(compose->windowTitle(), QStringLiteral("Message to Alice"));
  EXPECT_FALSE(compose->RecipientsShown());
  Child<QAbstractButton>(compose, "btnAddRecipients")->click();
  ASSERT_TRUE(pickAnswer);
  pickAnswer({{QStringLiteral("bob@example.org"), QStringLiteral("Bob")},
              {QStringLiteral("carol@example.org"), QStringLiteral("Carol")},
              {QStringLiteral("alice@example.org"), QStringLiteral("Alice")}});
  EXPECT_TRUE(compose->RecipientsShown());
  TypeInto(compose->Entry(), QStringLiteral("meeting at ten"));
  // QPointer becomes null once the window is deleted, which Settle brings about.
  QPointer<TMsgSendForm> window(compose);
  Child<QAbstractButton>(compose, "btnSend")->click();
  Settle();
  EXPECT_EQ(sender.Recipients(), (QStringList{QStringLiteral("bob@example.org"), QStringLiteral("carol@example.org"),
                                              QStringLiteral("alice@example.org")}));
  for (const auto& m : sender.sent) {
    EXPECT_EQ(m.type, mtNormal);
    EXPECT_EQ(m.plainText, QStringLiteral("meeting at ten"));
    EXPECT_FALSE(m.requestComposing);
  }
  EXPECT_EQ(TakeHistory(), QStringList{QStringLiteral("Kestrum.Message out alice@example.org meeting at ten")});
  EXPECT_FALSE(window) << "closed once everyone has it";
}

// Showing the panel widens the window by at least the panel's minimum width, and hiding it returns
// exactly to the earlier width.
TEST_F(MessageWindowsTest, TheRecipientsButtonWidensAndNarrowsTheWindowByThePanel) {
  messageWindows->StartMessage(QStringLiteral("alice@example.org"));
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(compose);
  auto* toggle = Child<QAbstractButton>(compose, "btnRecipients");
  const int narrow = compose->width();
  toggle->click();
  EXPECT_TRUE(compose->RecipientsShown());
  const int wide = compose->width();
  EXPECT_GE(wide - narrow, Child(compose, "RightPanel")->minimumWidth());
  toggle->click();
  EXPECT_FALSE(compose->RecipientsShown());
  EXPECT_EQ(compose->width(), narrow);
  // Adding a recipient shows the panel once, however many are added.
  compose->AddRecipient({QStringLiteral("bob@example.org"), QStringLiteral("Bob")});
  compose->AddRecipient({QStringLiteral("carol@example.org"), QStringLiteral("Carol")});
  EXPECT_TRUE(toggle->isChecked());
  // The width equals the first widening, so the second AddRecipient did not widen the window
  // again.
  EXPECT_EQ(compose->width(), wide);
}

// Scripted outcomes: the extra recipient goes through, then the main contact fails as not
// connected. The window stays with its text and writes no history. The retry skips the recipient
// already served, and with the outcomes used up it gets the default Sent.
TEST_F(MessageWindowsTest, AComposeWindowThatCouldNotSendComesBackWithItsTextAndSkipsThoseWhoHaveIt) {
  messageWindows->StartMessage(QStringLiteral("alice@example.org"));
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(compose);
  compose->AddRecipient({QStringLiteral("bob@example.org"), QStringLiteral("Bob")});
  TypeInto(compose->Entry(), QStringLiteral("keep me"));
  sender.outcomes = {{SendStatus::Sent, {}}, {SendStatus::NotConnected, {}}};
  Child<QAbstractButton>(compose, "btnSend")->click();
  EXPECT_TRUE(compose->isVisible());
  EXPECT_EQ(compose->Entry().toPlainText(), QStringLiteral("keep me"));
  EXPECT_TRUE(Child<QLabel>(compose, "StatusBar")->text().contains(QStringLiteral("not connected")));
  EXPECT_TRUE(TakeHistory().isEmpty());
  Child<QAbstractButton>(compose, "btnSend")->click();
  Settle();
  // The main contact appears twice: the failed try and the retry.
  EXPECT_EQ(sender.Recipients(), (QStringList{QStringLiteral("bob@example.org"), QStringLiteral("alice@example.org"),
                                              QStringLiteral("alice@example.org")}));
  EXPECT_EQ(TakeHistory().size(), 1);
  EXPECT_FALSE(messageWindows->ComposeWindow(QStringLiteral("alice@example.org")));
}

// Sending through the queue's event types opens a chat window for chat messages and a compose
// window for normal ones.
TEST_F(MessageWindowsTest, TheSendActionsOfTheEventTypesOpenTheWindowsAndReplyReachesACompose) {
  queue->SendEvent(QStringLiteral("Kestrum.ChatMsg"), QStringLiteral("alice@example.org"));
  EXPECT_TRUE(messageWindows->ChatWindow(QStringLiteral("alice@example.org")));
  queue->SendEvent(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org"));
  // Another resource of the same contact brings the existing compose window forward instead of
  // adding one.
  queue->SendEvent(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/desk"));
  EXPECT_TRUE(messageWindows->ComposeWindow(QStringLiteral("alice@example.org")));
  EXPECT_EQ(messageWindows->OpenWindows().size(), 2) << "the second send brought the compose window forward";
}

// A separate EventWindows provides real read windows. It is installed in both the shared
// environment and the queue, and the fixture's own windows are restored at the end, before the
// local one goes out of scope.
TEST_F(MessageWindowsTest, ReplyInAReadWindowOpensAComposeWindowEvenBesideAnotherReadWindow) {
  EventWindows readWindows(
      EventWindows::Services{EventWindowPorts{*queue, &Services(), engine.Get(), *settings}, *traffic, nullptr, {}});
  SharedEnvironment().windows = &readWindows;
  queue->SetWindows(&readWindows);
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/desk"), QStringLiteral("one"));
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/desk"), QStringLiteral("two"));
  queue->OpenFirst();
  // Each OpenFirst opens one queued message, giving two read windows for the same contact.
  queue->OpenFirst();
  ASSERT_EQ(readWindows.OpenWindows().size(), 2);
  auto* first = qobject_cast<TMsgReadForm*>(readWindows.OpenWindows().front());
  ASSERT_TRUE(first);
  Child<QAbstractButton>(first, "btnReply")->click();
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(compose);
  EXPECT_EQ(compose->windowTitle(), QStringLiteral("Message to Alice"));
  readWindows.CloseAll();
  queue->SetWindows(&windows);
  SharedEnvironment().windows = &windows;
}

// Runs with formatting allowed and then forbidden. A successful send closes the compose window, so
// each pass opens a fresh one under the current setting.
TEST_F(MessageWindowsTest, PlainTextOnlyDisablesFormatting) {
  for (const bool plainOnly : {false, true}) {
    settings->sendPlainTextOnly = plainOnly;
    messageWindows->StartMessage(QStringLiteral("alice@example.org"));
    TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
    ASSERT_TRUE(compose);
    for (const char* name : {"cboFont", "cboSize", "btnBold", "btnItalic", "btnUnderline", "btnColor"})
      EXPECT_EQ(Child(compose, name)->isEnabled(), !plainOnly) << name;
    TypeInto(compose->Entry(), QStringLiteral("x"));
    Child<QAbstractButton>(compose, "btnSend")->click();
    Settle();
    ASSERT_FALSE(sender.sent.empty());
    // The XHTML is empty exactly when only plain text may be sent.
    EXPECT_EQ(sender.sent.back().xhtml.isEmpty(), plainOnly);
  }
}

// lastMsgFont starts from a default TFontSetting, so italic can only come from the window. Cancel
// saves the typing format without sending anything.
TEST_F(MessageWindowsTest, ClosingAComposeWindowKeepsItsTypingFormatAsTheLastMessageFont) {
  settings->lastMsgFont = TFontSetting{};
  messageWindows->StartMessage(QStringLiteral("alice@example.org"));
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(compose);
  Child<QAbstractButton>(compose, "btnItalic")->click();
  TypeInto(compose->Entry(), QStringLiteral("slanted"));
  Child<QAbstractButton>(compose, "btnCancel")->click();
  Settle();
  EXPECT_TRUE(settings->lastMsgFont.italic);
  EXPECT_TRUE(sender.sent.empty());
}

// First, each listed control must carry its accessible name. Then every visible button, combo box
// or text edit in either window must have some accessible name.
TEST_F(MessageWindowsTest, ControlsCarryTheNamesScreenReadersAndTestsUse) {
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  messageWindows->StartMessage(QStringLiteral("alice@example.org"));
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat && compose);
  struct Case {
    QWidget* window;
    const char* object;
    const char* accessible;
  };
  const std::vector<Case> cases{
      {chat, "MsgText", "Conversation"},
      {chat, "MsgEntry", "Message text"},
      {chat, "btnSend", "Send"},
      {chat, "btnCancel", "Close"},
      {chat, "StatusBar", "Chat status"},
      {chat, "btnSecure", "Insecure"},
      {compose, "MsgEntry", "Message text"},
      {compose, "btnSend", "Send"},
      {compose, "btnCancel", "Cancel"},
      {compose, "btnRecipients", "Recipients"},
      {compose, "btnAddRecipients", "Add Recipients..."},
      {compose, "btnSecure", "Insecure"},
  };
  for (const Case& c : cases) {
    // Child yields null for a missing object, which has already failed the test; the check is
    // skipped then.
    if (QWidget* w = Child(c.window, c.object)) {
      EXPECT_EQ(w->accessibleName(), QString::fromUtf8(c.accessible)) << c.object;
    }
  }
  for (QWidget* window : {static_cast<QWidget*>(chat), static_cast<QWidget*>(compose)}) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      const bool control =
          qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w);
      // isVisibleTo judges visibility relative to the window, so the check works although the
      // windows are not shown on screen.
      if (control && w->isVisibleTo(window)) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
      }
    }
  }
}

// With no default encryptor the button reads Insecure in the insecure colour. Clicking asks the
// encryption side to pick; answering with the test encryptor turns the button secure, and the next
// send carries it.
TEST_F(MessageWindowsTest, TheSecurityButtonFollowsTheChosenEncryptor) {
  messageWindows->StartMessage(QStringLiteral("alice@example.org"));
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(compose);
  auto* secure = Child<QToolButton>(compose, "btnSecure");
  EXPECT_EQ(secure->text(), QStringLiteral("Insecure"));
  EXPECT_EQ(secure->palette().color(QPalette::ButtonText), MessageEntryTools::kInsecureColour);
  secure->click();
  ASSERT_TRUE(encryption.pickAnswer);
  encryption.pickAnswer(MakeTestEncryptor());
  EXPECT_EQ(secure->accessibleName(), QStringLiteral("Secure"));
  EXPECT_EQ(secure->palette().color(QPalette::ButtonText), MessageEntryTools::kSecureColour);
  TypeInto(compose->Entry(), QStringLiteral("x"));
  Child<QAbstractButton>(compose, "btnSend")->click();
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_TRUE(sender.sent[0].encryptor);
}

// With a default encryptor the chat starts secure. A language change retranslates the window, and
// the button, the status text and the title must keep what they showed rather than fall back to
// defaults.
TEST_F(MessageWindowsTest, TranslatingTheWindowKeepsWhatItShowsNow) {
  encryption.defaultEncryptor = MakeTestEncryptor();
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat);
  chat->SetStatusText(QStringLiteral("Alice is typing a message..."));
  QEvent languageChange(QEvent::LanguageChange);
  QApplication::sendEvent(chat, &languageChange);
  EXPECT_EQ(Child<QToolButton>(chat, "btnSecure")->text(), QStringLiteral("Secure"));
  EXPECT_EQ(Child<QLabel>(chat, "StatusBar")->text(), QStringLiteral("Alice is typing a message..."));
  EXPECT_EQ(chat->windowTitle(), QStringLiteral("Chat with Alice"));
}

// Emoticons are off so the log shows the text as typed. The chat gets a status line, an outgoing
// entry, a formatted incoming entry and one ending in a line break; the compose window gets an
// extra recipient and some text. Only the grab's success is checked.
TEST_F(MessageWindowsTest, PicturesOfBothWindows) {
  settings->displayEmoticons = false;
  messageWindows->StartChat(QStringLiteral("alice@example.org"));
  TChatMsgForm* chat = messageWindows->ChatWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(chat);
  ChatLog& log = chat->Log();
  log.AppendStatus(QStringLiteral("User is Available"));
  log.AppendOutgoing(QStringLiteral("Me"), now, QStringLiteral("Hi Alice, lunch today?"), {});
  log.AppendIncoming(QStringLiteral("Alice"), now.addSecs(40), QStringLiteral("Sure!"),
                     QStringLiteral("<body><strong>Sure!</strong> See "
                                    "<span style='color:#008000'>https://example.org/menu</span></body>"));
  log.AppendIncoming(QStringLiteral("Alice"), now.addSecs(55), QStringLiteral("Twelve?\n"), {});
  chat->SetStatusText(QStringLiteral("Alice is typing a message..."));
  TypeInto(chat->Entry(), QStringLiteral("Twelve is fine"));
  chat->resize(520, 460);
  Picture(chat, QStringLiteral("kestrum-chat-window.png"));

  messageWindows->StartMessage(QStringLiteral("alice@example.org"));
  TMsgSendForm* compose = messageWindows->ComposeWindow(QStringLiteral("alice@example.org"));
  ASSERT_TRUE(compose);
  compose->AddRecipient({QStringLiteral("bob@example.org"), QStringLiteral("Bob")});
  TypeInto(compose->Entry(), QStringLiteral("The minutes of today's meeting are attached."));
  Picture(compose, QStringLiteral("kestrum-compose-window.png"));
  EXPECT_FALSE(chat->grab().isNull());
}

}  // namespace
}  // namespace kestrum::test
