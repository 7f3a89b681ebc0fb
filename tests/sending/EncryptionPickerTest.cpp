// The "Message Encryption" picker: what it lists and preselects, when it is replaced by the
// warning, what "Ok" changes; the window and the questions offscreen.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "SendingFixture.h"
#include "core/Localization.h"
#include "core/Paths.h"
#include "looks/IconSetManager.h"
#include "sending/EncryptionChoice.h"
#include "sending/EncryptionPickerController.h"
#include "sending/MessageSender.h"
#include "sending/TEncryptionPickerForm.h"

namespace kestrum::test {
namespace {

using Encryptors = std::vector<kapi::ComPtr<IKAPIEncryptor>>;

// Returns the first visible top-level widget with this object name and type, or null when none is
// showing, so tests can check both that a dialog opened and that one did not.
template <class W>
W* TopLevel(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName && w->isVisible())
      if (auto* typed = qobject_cast<W*>(w)) return typed;
  return nullptr;
}

class EncryptionPicker : public SendingFixture {
 protected:
  void SetUp() override {
    SendingFixture::SetUp();
    // Loads the icon set from the program directory so Choice's icon lookup finds real icons; the
    // window test expects every row's icon to be non-null.
    icons.Load(Paths::ProgramDir());
  }
  void TearDown() override {
    // Closes every top-level window and flushes deferred deletes, so TopLevel in the next test
    // cannot find a dialog left over from this one.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SendingFixture::TearDown();
  }
  Encryptors Both() const { return {alpha, beta}; }
  // Builds an EncryptionChoice over a fixed encryptor list captured by value. Its icon callback
  // gives an empty QIcon for any ID the icon set lacks.
  EncryptionChoice Choice(Encryptors encryptors) {
    return EncryptionChoice({&Services(), [encryptors] { return encryptors; }, *settings, nullptr,
                             [this](const QString& id) { return icons.FindIcon(id) ? icons.Icon(id) : QIcon(); }});
  }
  TIconSetManager icons;
  static QStringList Names(const std::vector<EncryptionRow>& rows) {
    QStringList names;
    // Each row becomes "name|iconId", so one list comparison checks both the text and the icon of
    // every row.
    for (const auto& row : rows) names << row.name + QLatin1Char('|') + row.iconId;
    return names;
  }
};

// Row 0 is "No Encryption", followed by the encryptors in the order given. The preselected row
// matches the current encryptor by ID, so the separate "Beta copy" object selects row 2, while a
// null or unregistered current falls back to row 0.
TEST_F(EncryptionPicker, ListsNoEncryptionThenTheEncryptorsAndPreselectsTheCurrentByID) {
  // The window's encryptor may be another object than the registered one with its ID.
  auto sameAsBeta = kapi::Make<TestEncryptor>(QStringLiteral("beta-id"), QStringLiteral("Beta copy"));
  auto unknown = kapi::Make<TestEncryptor>(QStringLiteral("gone-id"), QStringLiteral("Gone"));
  struct Case {
    const char* name;
    IKAPIEncryptor* current;
    int preselected;
  };
  const Case cases[] = {{"none", nullptr, 0},
                        {"alpha", alpha.Get(), 1},
                        {"beta by ID", sameAsBeta.Get(), 2},
                        {"unknown", unknown.Get(), 0}};
  for (const Case& c : cases) {
    // A fresh controller per case, so one case's Prepare leaves no state for the next.
    EncryptionPickerController controller(&Services(), Both(), *settings);
    ASSERT_TRUE(controller.Prepare(QStringLiteral("alice@localhost/pc"), c.current)) << c.name;
    EXPECT_EQ(Names(controller.Rows()),
              (QStringList{QStringLiteral("No Encryption|Kestrum.Icon.Insecure"),
                           QStringLiteral("Alpha|Kestrum.Icon.Secure"), QStringLiteral("Beta|Kestrum.Icon.Secure")}))
        << c.name;
    EXPECT_EQ(controller.Preselected(), c.preselected) << c.name;
  }
  // Each was asked about the contact.
  EXPECT_EQ(alpha->lastCanEncryptJID, QStringLiteral("alice@localhost/pc"));
  EXPECT_EQ(beta->lastCanEncryptJID, QStringLiteral("alice@localhost/pc"));
}

// Prepare returns false when there are no encryptors, and also when one of them cannot encrypt to
// the contact. Here it returns true only once both can.
TEST_F(EncryptionPicker, IsNotOfferedWithoutEncryptorsOrWhenOneCannotEncryptToTheContact) {
  EncryptionPickerController none(&Services(), {}, *settings);
  EXPECT_FALSE(none.Prepare(QStringLiteral("alice@localhost"), nullptr));
  beta->canEncrypt = false;
  EncryptionPickerController oneCannot(&Services(), Both(), *settings);
  EXPECT_FALSE(oneCannot.Prepare(QStringLiteral("alice@localhost"), nullptr));
  beta->canEncrypt = true;
  EncryptionPickerController all(&Services(), Both(), *settings);
  EXPECT_TRUE(all.Prepare(QStringLiteral("alice@localhost"), nullptr));
}

// Accept returns the row's encryptor, null for row 0, and writes its ID to defaultEncryption only
// when makeDefault is set. For example, row 1 without makeDefault keeps "previous", while row 0
// with makeDefault stores an empty ID.
TEST_F(EncryptionPicker, OkGivesTheChoiceAndStoresTheDefaultOnlyWhenAsked) {
  struct Case {
    int row;
    bool makeDefault;
    IKAPIEncryptor* chosen;
    const char* storedDefault;
  };
  const Case cases[] = {
      {2, true, beta.Get(), "beta-id"},
      {1, false, alpha.Get(), "previous"},
      {0, true, nullptr, ""},  // "No Encryption" as the default clears it
  };
  for (const Case& c : cases) {
    settings->defaultEncryption = QStringLiteral("previous");
    EncryptionPickerController controller(&Services(), Both(), *settings);
    ASSERT_TRUE(controller.Prepare(QStringLiteral("alice@localhost"), nullptr));
    EXPECT_EQ(controller.Accept(c.row, c.makeDefault).Get(), c.chosen) << c.row;
    EXPECT_EQ(settings->defaultEncryption, QString::fromUtf8(c.storedDefault)) << c.row;
  }
}

// DefaultEncryptor looks the stored ID up among the registered encryptors; an ID none of them has
// and an empty setting both give null.
TEST_F(EncryptionPicker, TheDefaultEncryptorIsTheRegisteredOneWithTheStoredID) {
  auto choice = Choice(Both());
  settings->defaultEncryption = QStringLiteral("beta-id");
  EXPECT_EQ(choice.DefaultEncryptor().Get(), static_cast<IKAPIEncryptor*>(beta.Get()));
  settings->defaultEncryption = QStringLiteral("gone-id");
  EXPECT_FALSE(choice.DefaultEncryptor());
  settings->defaultEncryption.clear();
  EXPECT_FALSE(choice.DefaultEncryptor());
}

// Pick opens the picker with the current encryptor (alpha) preselected at row 1. OK with the
// default box ticked hands beta to the callback, stores its ID and hides the window. Cancel calls
// nothing and leaves the stored default as it was.
TEST_F(EncryptionPicker, TheWindowReportsOkAndNothingOnCancel) {
  auto choice = Choice(Both());
  std::optional<kapi::ComPtr<IKAPIEncryptor>> chosen;
  auto pick = [&] {
    choice.Pick(nullptr, QStringLiteral("alice@localhost/pc"), alpha.Get(),
                [&](kapi::ComPtr<IKAPIEncryptor> e) { chosen = std::move(e); });
    return TopLevel<TEncryptionPickerForm>(QString::fromLatin1(TEncryptionPickerForm::kFormName));
  };

  auto* form = pick();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Message Encryption"));
  auto* list = form->findChild<QListWidget*>(QStringLiteral("lstMethods"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentRow(), 1);
  for (int row = 0; row < list->count(); ++row) EXPECT_FALSE(list->item(row)->icon().isNull()) << row;
  // The resize only gives the saved picture a usable size; no assertion depends on it.
  form->resize(form->sizeHint().expandedTo(QSize(340, 230)));
  form->grab().save(QStringLiteral("/tmp/sendpath-encryption-picker.png"));

  list->setCurrentRow(2);
  form->findChild<QCheckBox*>(QStringLiteral("chkDefault"))->setChecked(true);
  QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->Get(), static_cast<IKAPIEncryptor*>(beta.Get()));
  EXPECT_EQ(settings->defaultEncryption, QStringLiteral("beta-id"));
  EXPECT_FALSE(form->isVisible());

  // Resetting makes the cancel check meaningful, since any call of the callback would set chosen
  // again.
  chosen.reset();
  form = pick();
  ASSERT_TRUE(form);
  form->findChild<QListWidget*>(QStringLiteral("lstMethods"))->setCurrentRow(0);
  QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  EXPECT_FALSE(chosen.has_value());
  EXPECT_EQ(settings->defaultEncryption, QStringLiteral("beta-id"));
}

// When one encryptor cannot encrypt to the contact, Pick opens the warning box instead of the
// picker, with the localized text formatted with the app name. Accepting that box never calls the
// callback.
TEST_F(EncryptionPicker, AContactNoEncryptorServesGetsTheWarningInstead) {
  beta->canEncrypt = false;
  auto choice = Choice(Both());
  bool called = false;
  choice.Pick(nullptr, QStringLiteral("alice@localhost"), nullptr, [&](auto) { called = true; });
  EXPECT_FALSE(TopLevel<TEncryptionPickerForm>(QString::fromLatin1(TEncryptionPickerForm::kFormName)));
  auto* box = TopLevel<QMessageBox>(QStringLiteral("insecureWarningBox"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), LocalizedFormat(QStringLiteral("SInsecureWarning"), {settings->Where().appName}));
  EXPECT_THAT(box->text().toStdString(), ::testing::HasSubstr("cannot encrypt messages to this contact"));
  box->accept();
  EXPECT_FALSE(called);
}

// The answer arrives only after the user acts, and possibly after the click returns, hence Until.
// "Send in the clear" gives true, "don't send" gives false, and Escape also gives false. Deferred
// deletes are flushed per case so that the next box found is the new one.
TEST_F(EncryptionPicker, AfterARefusalTheUserChoosesWhetherItGoesInTheClear) {
  auto choice = Choice(Both());
  struct Case {
    const char* button;  // nullptr: the box is closed with Escape
    bool expected;
  };
  const Case cases[] = {{"btnSendInTheClear", true}, {"btnDontSend", false}, {nullptr, false}};
  for (const Case& c : cases) {
    std::optional<bool> answer;
    choice.AskSendInsecure(nullptr, [&](bool inTheClear) { answer = inTheClear; });
    auto* box = TopLevel<QMessageBox>(QStringLiteral("sendInsecureBox"));
    ASSERT_TRUE(box);
    EXPECT_FALSE(answer.has_value()) << "answered before the user did";
    if (c.button) {
      if (std::string(c.button) == "btnSendInTheClear")
        box->grab().save(QStringLiteral("/tmp/sendpath-send-insecure.png"));
      QTest::mouseClick(box->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
    } else {
      QTest::keyClick(box, Qt::Key_Escape);
    }
    ASSERT_TRUE(Until([&] { return answer.has_value(); })) << (c.button ? c.button : "Escape");
    EXPECT_EQ(*answer, c.expected) << (c.button ? c.button : "Escape");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// From the picker to the wire: the encryptor chosen is the one that encrypts; when it refuses
// and the user agrees, the same text goes in the clear.
TEST_F(EncryptionPicker, TheChosenEncryptorEncryptsAndARefusedMessageMayGoInTheClear) {
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  // OpenStream must have succeeded before this point, since NextSent reads what the sender writes
  // to the engine. Picking row 1 below yields alpha.
  MessageSender sender(&Services(), engine);
  auto choice = Choice(Both());
  kapi::ComPtr<IKAPIEncryptor> windowEncryptor;
  choice.Pick(nullptr, QStringLiteral("alice@localhost/pc"), nullptr,
              [&](kapi::ComPtr<IKAPIEncryptor> e) { windowEncryptor = std::move(e); });
  auto* form = TopLevel<TEncryptionPickerForm>(QString::fromLatin1(TEncryptionPickerForm::kFormName));
  ASSERT_TRUE(form);
  form->findChild<QListWidget*>(QStringLiteral("lstMethods"))->setCurrentRow(1);
  QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
  ASSERT_EQ(windowEncryptor.Get(), static_cast<IKAPIEncryptor*>(alpha.Get()));

  OutgoingMessage m;
  m.to = QStringLiteral("alice@localhost/pc");
  m.type = mtChat;
  m.plainText = QStringLiteral("abc");
  m.encryptor = windowEncryptor;
  ASSERT_EQ(sender.Send(m).status, SendStatus::SentEncrypted);
  // In the expected stanza the body is only a placeholder, and the payload "cba" is the text "abc"
  // reversed.
  EXPECT_EQ(NextSent(), R"(<message to="alice@localhost/pc" type="chat"><body>[encrypted]</body>)"
                        R"(<x xmlns="urn:kestrum:test:encrypted">cba</x></message>)");

  // With refuses set, Send reports EncryptionRefused, and the user is then asked whether to send
  // in the clear.
  alpha->refuses = true;
  ASSERT_EQ(sender.Send(m).status, SendStatus::EncryptionRefused);
  std::optional<bool> answer;
  choice.AskSendInsecure(nullptr, [&](bool inTheClear) { answer = inTheClear; });
  auto* box = TopLevel<QMessageBox>(QStringLiteral("sendInsecureBox"));
  ASSERT_TRUE(box);
  QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnSendInTheClear")), Qt::LeftButton);
  ASSERT_TRUE(Until([&] { return answer.has_value(); }));
  ASSERT_TRUE(*answer);
  // Clearing the encryptor is what makes the second Send go out as plain text; the user's answer
  // alone changes nothing in the message.
  m.encryptor = nullptr;
  EXPECT_EQ(sender.Send(m).status, SendStatus::Sent);
  EXPECT_EQ(NextSent(), R"(<message to="alice@localhost/pc" type="chat"><body>abc</body></message>)");
}

}  // namespace
}  // namespace kestrum::test
