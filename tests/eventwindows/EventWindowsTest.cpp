// The event windows themselves, offscreen: opened through the queue, driven by their buttons,
// and closed in every order against the queue and the notices. Pictures of each window go to
// the temporary folder for a look.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "EventsFixture.h"
#include "core/Localization.h"
#include "core/Paths.h"
#include "eventwindows/EventWindows.h"
#include "eventwindows/TEventToUnlistedForm.h"
#include "eventwindows/TMsgReadForm.h"
#include "eventwindows/TRosterExchangeForm.h"
#include "eventwindows/TSubscriptionReqForm.h"
#include "support/program/EnglishCopy.h"

namespace kestrum::test {
namespace {

// Adds the real windows on top of EventsFixture, built on the same queue, traffic and settings
// that the fixture's fake stanzas drive.
class EventWindowsTest : public EventsFixture {
 protected:
  void SetUp() override {
    EventsFixture::SetUp();
    const QString program = dir.filePath(QStringLiteral("program"));
    // Stops SetUp at once if copying the English language files under the temporary program folder
    // fails.
    ASSERT_NO_FATAL_FAILURE(UseEnglishCopy(program));
    EventWindowPorts ports{*queue, &Services(), engine.Get(), *settings};
    // A fixed clock, so the time label of every window reads 14:30.
    ports.now = [] { return QDateTime(QDate(2026, 3, 7), QTime(14, 30)); };
    eventWindows = std::make_unique<EventWindows>(EventWindows::Services{ports, *traffic, nullptr, {}});
    // Points the shared environment at these windows.
    SharedEnvironment().windows = eventWindows.get();
  }
  void TearDown() override {
    // The windows go first, and the deferred deletions they posted are delivered before the
    // fixture tears down what they use.
    eventWindows.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EventsFixture::TearDown();
    // TLocalization is one shared instance, so the language state is cleared and rescanned from
    // the program folder, keeping this test's copy from reaching later tests.
    TLocalization& l10n = TLocalization::Instance();
    l10n.Clear();
    l10n.ScanLanguages(Paths::ProgramDir());
    l10n.ChooseLanguage(QStringLiteral("0x09"), 9);
  }
  // Records a failure unless exactly one window is open; returns null when none is open or when
  // that window is not a Form.
  template <class Form>
  Form* OnlyWindow() {
    const auto open = eventWindows->OpenWindows();
    EXPECT_EQ(open.size(), 1);
    return open.isEmpty() ? nullptr : qobject_cast<Form*>(open.front());
  }
  // Delivers pending deleteLater calls now, so windows closed in a test are gone before the next
  // check.
  static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // Renders the widget into an image saved under the system temporary folder; the result of save
  // is not checked.
  static void Picture(QWidget* window, const QString& name) { window->grab().save(QDir::temp().filePath(name)); }

  std::unique_ptr<EventWindows> eventWindows;
};

// Looks the widget up by object name among all descendants; on failure it records one non-fatal
// failure and returns null.
template <class T>
T* Child(QWidget* window, const char* name) {
  auto* child = window->findChild<T*>(QString::fromLatin1(name));
  EXPECT_TRUE(child) << name;
  return child;
}

// The body holds markup and a link so the test can check it shows as literal text.
TEST_F(EventWindowsTest, AMessageOpensInAReadingWindowThatCompletesItWhenClosed) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"),
        QStringLiteral("<b>not bold</b> and a link: https://example.org/x"));
  queue->OpenFirst();
  auto* form = OnlyWindow<TMsgReadForm>();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  // The caption and name label come from the roster name, while the address label keeps the
  // resource.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Message from Alice"));
  EXPECT_EQ(Child<QLabel>(form, "spc_Name")->text(), QStringLiteral("Alice"));
  EXPECT_EQ(Child<QLabel>(form, "spc_JID")->text(), QStringLiteral("alice@example.org/work"));
  EXPECT_EQ(Child<QLabel>(form, "spc_Time")->text(), QStringLiteral("14:30"));
  // Peer text stays text.
  EXPECT_EQ(Child<QTextEdit>(form, "MsgText")->toPlainText(),
            QStringLiteral("<b>not bold</b> and a link: https://example.org/x"));
  // Hidden because no other message from Alice waits.
  EXPECT_FALSE(Child<QPushButton>(form, "btnReadNext")->isVisible());
  Picture(form, QStringLiteral("kestrum-read-window.png"));

  // Cleared so the count below reflects only the close.
  lists.reapplied.clear();
  Child<QPushButton>(form, "btnClose")->click();
  Settle();
  EXPECT_TRUE(eventWindows->OpenWindows().isEmpty());
  // Closing the window completes its event, which makes the lists reapply once.
  EXPECT_EQ(lists.reapplied.size(), 1);
}

TEST_F(EventWindowsTest, WhatAWindowShowsOfAMessageNeverReachesTheLanguageFile) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("mallory@example.org/x"), QStringLiteral("secret"));
  queue->OpenFirst();
  // A second window, a subscription request with a status text, opens as well before the file is
  // read.
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'><status>s</status></presence>"));
  queue->OpenFirst();
  QFile file(dir.filePath(QStringLiteral("program/Languages/English.lng")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The language file holds the form section and the English button text, but neither sender's
  // address.
  EXPECT_TRUE(text.contains(QStringLiteral("[TMsgReadForm]")));
  EXPECT_TRUE(text.contains(QStringLiteral("btnReply=&Reply")));
  EXPECT_FALSE(text.contains(QStringLiteral("mallory")));
  EXPECT_FALSE(text.contains(QStringLiteral("dave@")));
}

TEST_F(EventWindowsTest, ReplyClosesTheWindowForGood) {
  SharedEnvironment().windows = eventWindows.get();
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"), QStringLiteral("one"));
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("bob@example.org/pda"), QStringLiteral("two"));
  queue->OpenFirst();
  queue->OpenFirst();
  ASSERT_EQ(eventWindows->OpenWindows().size(), 2);
  auto* alice = qobject_cast<TMsgReadForm*>(eventWindows->OpenWindows().front());
  ASSERT_TRUE(alice);
  // A reading window is not what a send action starts: it never stands in for a compose window.
  EXPECT_FALSE(eventWindows->BringForward(QStringLiteral("Kestrum.Message"), QStringLiteral("bob@example.org")));
  Child<QPushButton>(alice, "btnReply")->click();
  // Reply hides the window at once, but it is deleted only when the posted deletion runs in
  // Settle; bob's window is the one left.
  EXPECT_FALSE(alice->isVisible());
  EXPECT_FALSE(eventWindows->BringForward(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org")));
  Settle();
  EXPECT_EQ(eventWindows->OpenWindows().size(), 1);
}

TEST_F(EventWindowsTest, ReadNextMovesOnToTheNextMessageFromTheContact) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"), QStringLiteral("one"));
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"), QStringLiteral("two"));
  queue->OpenFirst();
  auto* first = OnlyWindow<TMsgReadForm>();
  ASSERT_TRUE(first);
  auto* next = Child<QPushButton>(first, "btnReadNext");
  EXPECT_TRUE(next->isVisible());
  // Read next replaces the window: after Settle the only one open shows the second message, and
  // nothing is left in the queue.
  next->click();
  Settle();
  auto* second = OnlyWindow<TMsgReadForm>();
  ASSERT_TRUE(second);
  EXPECT_EQ(Child<QTextEdit>(second, "MsgText")->toPlainText(), QStringLiteral("two"));
  EXPECT_EQ(queue->Count(), 0);
}

TEST_F(EventWindowsTest, AnotherWaitingMessageShowsReadNextInAnOpenWindow) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"), QStringLiteral("one"));
  queue->OpenFirst();
  auto* form = OnlyWindow<TMsgReadForm>();
  ASSERT_TRUE(form);
  Receive(QStringLiteral("<message from='alice@example.org/work'><body>two</body></message>"));
  // The button appears in the window already open once another message from the same contact is
  // queued.
  EXPECT_TRUE(Child<QPushButton>(form, "btnReadNext")->isVisible());
}

TEST_F(EventWindowsTest, TheRequestWindowApprovesWithoutAddingWhenUnticked) {
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'><status>hello</status></presence>"));
  queue->OpenFirst();
  auto* form = OnlyWindow<TSubscriptionReqForm>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Subscription Request from dave@example.org"));
  auto* add = Child<QCheckBox>(form, "chkAddToList");
  // The checkbox starts ticked and the group starts at Unfiled for a sender not on the roster.
  EXPECT_TRUE(add->isChecked());
  EXPECT_EQ(Child<QComboBox>(form, "cboGroup")->currentText(), QStringLiteral("Unfiled"));
  Picture(form, QStringLiteral("kestrum-subscription-window.png"));

  add->setChecked(false);
  // Unticking adds nothing, so the group choice is disabled and Accept sends only Subscribed.
  EXPECT_FALSE(Child<QComboBox>(form, "cboGroup")->isEnabled());
  Child<QPushButton>(form, "btnAccept")->click();
  Settle();
  ASSERT_EQ(status.sent.size(), 1u);
  EXPECT_EQ(status.sent[0].kind, PresenceKind::Subscribed);
  EXPECT_TRUE(eventWindows->OpenWindows().isEmpty());
}

TEST_F(EventWindowsTest, TheUnlistedDialogStaysOpenOnABadAddress) {
  auto* form = eventWindows->OpenUnlistedDialog(QStringLiteral("Kestrum.Message"), nullptr);
  ASSERT_TRUE(form);
  // The type combo keeps the type id as item data, and the id passed to OpenUnlistedDialog is
  // preselected.
  EXPECT_EQ(Child<QComboBox>(form, "cboType")->currentData().toString(), QStringLiteral("Kestrum.Message"));
  Child<QLineEdit>(form, "txtJID")->setText(QStringLiteral("not an address@"));
  Picture(form, QStringLiteral("kestrum-unlisted-dialog.png"));
  Child<QPushButton>(form, "btnOk")->click();
  // The invalid-address box is a child of the dialog, so it is found by its object name.
  auto* box = form->findChild<QMessageBox*>(QStringLiteral("invalidJidBox"));
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(form->isVisible());
  box->close();

  // QPointer becomes null once the dialog is deleted; after a valid address and Settle, that is
  // how the test sees it closed.
  QPointer<QWidget> dialog = form;
  Child<QLineEdit>(form, "txtJID")->setText(QStringLiteral("zed@example.org"));
  Child<QPushButton>(form, "btnOk")->click();
  Settle();
  EXPECT_FALSE(dialog);
}

// Searches the top-level widgets because the exchange window is not tracked by EventWindows;
// returns the first visible one, or null.
TRosterExchangeForm* ExchangeWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TRosterExchangeForm*>(window); form && form->isVisible()) return form;
  return nullptr;
}

TEST_F(EventWindowsTest, OnlyTickedSuggestionsComeBackAndOnlyOnAdd) {
  // Confirmation windows with no parent, used without any queue event.
  RosterExchangeWindows confirmation(nullptr);
  std::vector<std::vector<RosterSuggestion>> answers;
  const std::vector<RosterSuggestion> suggestions{
      {QStringLiteral("frank@example.org"), QStringLiteral("Frank")},
      {QStringLiteral("gina@example.org"), QStringLiteral("gina@example.org")}};
  // Appends each confirmed list it is handed, so answers also counts the times it was called.
  const auto answer = [&](std::vector<RosterSuggestion> confirmed) { answers.push_back(std::move(confirmed)); };

  // Nothing ticked: "Add" adds nothing.
  confirmation.Confirm(QStringLiteral("alice@example.org/w"), suggestions, answer);
  auto* form = ExchangeWindow();
  ASSERT_TRUE(form);
  auto* list = Child<QListWidget>(form, "lstItems");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Frank (frank@example.org)"));
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  Picture(form, QStringLiteral("kestrum-roster-exchange.png"));
  Child<QPushButton>(form, "btnAdd")->click();
  Settle();
  // With nothing ticked, Add does not call the answer at all, rather than passing an empty list.
  EXPECT_TRUE(answers.empty());

  // Asked again, the second suggestion ticked and the button pressed.
  const auto tickSecondAndPress = [&](const char* button) {
    confirmation.Confirm(QStringLiteral("alice@example.org/w"), suggestions, answer);
    auto* again = ExchangeWindow();
    // A failed ASSERT here returns only from the lambda, which is why each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(again);
    Child<QListWidget>(again, "lstItems")->item(1)->setCheckState(Qt::Checked);
    Child<QPushButton>(again, button)->click();
    Settle();
  };
  // Cancelled with a tick: nothing either.
  ASSERT_NO_FATAL_FAILURE(tickSecondAndPress("btnCancel"));
  EXPECT_TRUE(answers.empty());

  ASSERT_NO_FATAL_FAILURE(tickSecondAndPress("btnAdd"));
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].size(), 1u);
  // Only the ticked second suggestion comes back, and only when Add is pressed.
  EXPECT_EQ(answers[0][0].jid, QStringLiteral("gina@example.org"));
}

// Who keeps what alive: the sanitizer build runs these.

TEST_F(EventWindowsTest, AWindowOutlivesTheQueueAndTheNoticesLettingGo) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"));
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("bob@example.org/pda"));
  queue->OpenFirst();
  // A connection error: the notices go, the rest of the queue is discarded.
  notices->Clear();
  queue->DiscardAll();
  // One more entry than kMaxEntries is added while the read window stays open, pushing the notices
  // past their limit.
  for (int i = 0; i < NotifyController::kMaxEntries + 1; ++i) notices->AddEntry(QStringLiteral("x"), kNoticeProgress);
  auto* form = OnlyWindow<TMsgReadForm>();
  ASSERT_TRUE(form);
  form->close();
  Settle();
  // The window still closes once the notices were cleared and the rest of the queue discarded.
  EXPECT_TRUE(eventWindows->OpenWindows().isEmpty());
}

TEST_F(EventWindowsTest, WindowsStillOpenAtTheEndCompleteTheirEvents) {
  Queue(QStringLiteral("Kestrum.Message"), QStringLiteral("alice@example.org/work"));
  Receive(QStringLiteral("<presence from='dave@example.org/x' type='subscribe'/>"));
  queue->OpenFirst();
  queue->OpenFirst();
  EXPECT_EQ(eventWindows->OpenWindows().size(), 2);
  lists.reapplied.clear();
  // Destroying the windows while both are still open completes both events, so the lists reapply
  // twice.
  eventWindows.reset();
  Settle();
  EXPECT_EQ(lists.reapplied.size(), 2);
}

}  // namespace
}  // namespace kestrum::test
