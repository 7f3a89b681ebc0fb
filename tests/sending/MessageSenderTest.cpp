// What the sender puts on the wire for what the user wrote, and when it puts nothing there.
#include <gmock/gmock.h>

#include "SendingFixture.h"
#include "core/Localization.h"
#include "sending/MessageSender.h"

namespace kestrum::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets a fresh MessageSender bound to the fixture's services and engine, so no state is
// carried from one test to the next.
class MessageSenderTest : public SendingFixture {
 protected:
  // Builds a chat message to alice's pc resource. The default, empty encryptor means the message
  // is sent unencrypted. Callers then overwrite type, xhtml or requestComposing as their case
  // needs.
  OutgoingMessage Message(const char* text, kapi::ComPtr<IKAPIEncryptor> encryptor = {}) {
    OutgoingMessage m;
    m.to = QStringLiteral("alice@localhost/pc");
    m.type = mtChat;
    m.plainText = QString::fromUtf8(text);
    m.encryptor = std::move(encryptor);
    return m;
  }
  void SetUp() override {
    SendingFixture::SetUp();
    // Created only after SendingFixture::SetUp, because the sender needs the engine that SetUp
    // makes and configures.
    sender = std::make_unique<MessageSender>(&Services(), engine);
  }
  std::unique_ptr<MessageSender> sender;
};

TEST_F(MessageSenderTest, SendsTheBodyTheFormattedPartAndTheTypingRequest) {
  struct Case {
    const char* name;
    JabberMessageType type;
    const char* plain;
    const char* xhtml;
    bool requestComposing;
    const char* stanza;
  };
  // In the first case, the plain text "hi & <bye>" is escaped in the body. The xhtml is given
  // already escaped and goes unchanged into an xhtml-im html element. requestComposing adds a
  // jabber:x:event element with composing. In the second case, the empty xhtml means no html
  // element at all, and the newline stays raw in the body.
  const Case cases[] = {
      {"formatted chat asking for typing notices", mtChat, "hi & <bye>",
       "<body><strong>hi</strong> &amp; &lt;bye&gt;</body>", true,
       R"(<message to="alice@localhost/pc" type="chat"><body>hi &amp; &lt;bye&gt;</body>)"
       R"(<html xmlns="http://jabber.org/protocol/xhtml-im"><body xmlns="http://www.w3.org/1999/xhtml">)"
       R"(<strong>hi</strong> &amp; &lt;bye&gt;</body></html><x xmlns="jabber:x:event"><composing/></x></message>)"},
      {"plain normal message", mtNormal, "line one\nline two", "", false,
       "<message to=\"alice@localhost/pc\" type=\"normal\"><body>line one\nline two</body></message>"},
  };
  // Both cases share one stream. NextSent takes their stanzas in order with the packet id removed,
  // which is why the expected stanzas carry no id.
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  for (const Case& c : cases) {
    OutgoingMessage m = Message(c.plain);
    m.type = c.type;
    m.xhtml = QString::fromUtf8(c.xhtml);
    m.requestComposing = c.requestComposing;
    const SendOutcome outcome = sender->Send(m);
    EXPECT_EQ(outcome.status, SendStatus::Sent) << c.name;
    EXPECT_TRUE(outcome.Delivered()) << c.name;
    EXPECT_TRUE(outcome.error.isEmpty()) << c.name;
    // Comparing the whole stanza also proves that nothing else was put on the wire between cases.
    EXPECT_EQ(NextSent(), c.stanza) << c.name;
  }
}

TEST_F(MessageSenderTest, WithoutAConnectionNothingIsSentOrEncryptedAndTheUserIsTold) {
  // Never connected: the engine would only have reported the text.
  SendOutcome outcome = sender->Send(Message("first", alpha));
  // alpha's encryptCalls stays 0 further down, so the connection check comes before any
  // encryption.
  EXPECT_EQ(outcome.status, SendStatus::NotConnected);
  EXPECT_FALSE(outcome.Delivered());
  // The fixture selects the English copy, so the localized text for this key can also be checked
  // by its English wording.
  EXPECT_EQ(outcome.error, LocalizedText(QStringLiteral("SNotSentNotConnected")));
  EXPECT_THAT(outcome.error.toStdString(), HasSubstr("not connected"));
  EXPECT_EQ(alpha->encryptCalls, 0);

  // Connected once, then lost.
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  server.Drop();
  // Waiting until the engine itself reports the drop makes the following Send meet a lost
  // connection rather than race the drop.
  ASSERT_TRUE(Until([&] { return !EngineConnected(); }));
  outcome = sender->Send(Message("second"));
  EXPECT_EQ(outcome.status, SendStatus::NotConnected);
  // Typing notices obey the same connection check as messages.
  EXPECT_EQ(sender->SendComposingNotice(QStringLiteral("alice@localhost/pc"), QStringLiteral("m1"), true).status,
            SendStatus::NotConnected);
  // Received spans both phases, so no message stanza reached the server at all.
  EXPECT_THAT(server.Received(), Not(HasSubstr("<message")));
}

TEST_F(MessageSenderTest, AnEncryptorThatSucceedsSendsOnlyWhatItMade) {
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  // With alpha attached, the status is SentEncrypted. The body carries only a placeholder, and
  // alpha's output goes in its own element.
  OutgoingMessage m = Message("meet at noon", alpha);
  m.xhtml = QStringLiteral("<body><em>meet at noon</em></body>");
  const SendOutcome outcome = sender->Send(m);
  EXPECT_EQ(outcome.status, SendStatus::SentEncrypted);
  EXPECT_TRUE(outcome.Delivered());
  EXPECT_EQ(alpha->encryptCalls, 1);
  // The formatted xhtml part is absent from the encrypted stanza, not sent beside it.
  EXPECT_EQ(NextSent(), R"(<message to="alice@localhost/pc" type="chat"><body>[encrypted]</body>)"
                        R"(<x xmlns="urn:kestrum:test:encrypted">noon ta teem</x></message>)");
  // Neither the body nor the formatted part went in the clear.
  EXPECT_THAT(server.Received(), Not(HasSubstr("meet at")));
}

TEST_F(MessageSenderTest, AnEncryptorThatRefusesStopsTheMessage) {
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  // The refuses flag makes beta decline. Its encryptCalls of 1 shows it was asked exactly once.
  beta->refuses = true;
  const SendOutcome outcome = sender->Send(Message("secret plans", beta));
  EXPECT_EQ(outcome.status, SendStatus::EncryptionRefused);
  EXPECT_FALSE(outcome.Delivered());
  EXPECT_EQ(beta->encryptCalls, 1);
  // Who refused and why, for the user.
  EXPECT_THAT(outcome.error.toStdString(), HasSubstr("Beta could not encrypt this message"));
  EXPECT_THAT(outcome.error.toStdString(), HasSubstr("no key for this contact"));

  // The next message is the first on the wire: the refused one never went.
  ASSERT_EQ(sender->Send(Message("hello")).status, SendStatus::Sent);
  // This is the first message stanza after OpenStream, so the refused message was neither sent nor
  // queued.
  EXPECT_EQ(NextSent(), R"(<message to="alice@localhost/pc" type="chat"><body>hello</body></message>)");
  EXPECT_THAT(server.Received(), Not(HasSubstr("secret")));
}

// A notice answers a request by its id ("m7"). The from attribute is the JID given to the engine
// in SetUp. Composing true adds the composing event; false sends the id alone, which cancels.
TEST_F(MessageSenderTest, TypingNoticesAnswerThePeersRequest) {
  struct Case {
    bool composing;
    const char* stanza;
  };
  const Case cases[] = {
      {true, R"(<message to="alice@localhost/pc" from="user@localhost/home" type="chat">)"
             R"(<x xmlns="jabber:x:event"><id>m7</id><composing/></x></message>)"},
      // The cancellation: the request's id and no event.
      {false, R"(<message to="alice@localhost/pc" from="user@localhost/home" type="chat">)"
              R"(<x xmlns="jabber:x:event"><id>m7</id></x></message>)"},
  };
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  for (const Case& c : cases) {
    const SendOutcome outcome =
        sender->SendComposingNotice(QStringLiteral("alice@localhost/pc"), QStringLiteral("m7"), c.composing);
    EXPECT_EQ(outcome.status, SendStatus::Sent) << c.composing;
    EXPECT_EQ(NextSent(), c.stanza) << c.composing;
  }
}

}  // namespace
}  // namespace kestrum::test
