// The status button's menu and the status windows, offscreen.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>

#include "StatusFixture.h"
#include "status/StatusCodes.h"
#include "status/StatusMenu.h"
#include "status/StatusWindows.h"
#include "status/TChangeStatusForm.h"
#include "status/TContactStatusForm.h"
#include "status/TStatusMsgForm.h"

namespace kestrum::test {
namespace {

class StatusWindowsTest : public StatusFixture {
 protected:
  void SetUp() override {
    StatusFixture::SetUp();
    // This status entry is added before StatusMenu is built around the menu. The first test checks
    // that the text entry and a separator come before it and Change Message after it.
    entry_ = menu_.addAction(QStringLiteral("Away"));
    statusMenu_ = new StatusMenu(menu_, *status);
    windows_ = std::make_unique<StatusWindows>(*status, *settings, nullptr, nullptr);
    // Clicking the text entry opens the change-status window through this hook.
    statusMenu_->onEditText = [this] { windows_->ChangeStatusText(); };
  }
  // Returns the texts of the Change Message submenu's entries, in menu order.
  QStringList ChangeMessageEntries() const {
    QStringList texts;
    for (QAction* action : statusMenu_->ChangeMessage()->actions()) texts << action->text();
    return texts;
  }

  QMenu menu_;
  QAction* entry_ = nullptr;
  StatusMenu* statusMenu_ = nullptr;
  std::unique_ptr<StatusWindows> windows_;
};

TEST_F(StatusWindowsTest, TheTextComesFirstAndChangeMessageLast) {
  const QList<QAction*> actions = menu_.actions();
  ASSERT_GE(actions.size(), 4);
  EXPECT_EQ(qobject_cast<QWidgetAction*>(actions.first())->defaultWidget(), statusMenu_->TextEntry());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2], entry_);
  EXPECT_EQ(actions.last(), statusMenu_->ChangeMessage()->menuAction());
  EXPECT_EQ(statusMenu_->TextEntry()->height(), StatusMenu::kTextEntryHeight);
}

TEST_F(StatusWindowsTest, ChangeMessageOffersTheStoredMessagesOfTheCurrentStatusOnly) {
  // Once the login completes the status is available, and only available's stored messages are
  // offered below.
  Complete();
  statusMenu_->Refresh();
  EXPECT_FALSE(statusMenu_->ChangeMessage()->menuAction()->isEnabled()) << "no stored messages";
  EXPECT_TRUE(ChangeMessageEntries().isEmpty());

  AddMessage(status::kAway, QStringLiteral("lunch"), QStringLiteral("Out for lunch"), false);
  statusMenu_->Refresh();
  EXPECT_FALSE(statusMenu_->ChangeMessage()->menuAction()->isEnabled()) << "only another status has one";

  AddMessage(status::kAvailable, QStringLiteral("R&D"), QStringLiteral("In the lab"), false);
  AddMessage(status::kAvailable, QStringLiteral("desk"), QStringLiteral("At my desk"), false);
  // Opening the menu rebuilds the submenu, just as Refresh does.
  emit menu_.aboutToShow();
  EXPECT_TRUE(statusMenu_->ChangeMessage()->menuAction()->isEnabled());
  // Qt reads a single & in action text as a mnemonic mark, so "R&D" is shown doubled as "R&&D".
  // The order follows the order in which messages were stored.
  EXPECT_EQ(ChangeMessageEntries(), (QStringList{QStringLiteral("R&&D"), QStringLiteral("desk")}));
  // Built afresh on each opening, not added up.
  emit menu_.aboutToShow();
  // Two openings still give two entries.
  EXPECT_EQ(ChangeMessageEntries().size(), 2);

  const qsizetype sentBefore = SentPresences().size();
  // The first entry is "R&D", so triggering it sets its text, but without a connection nothing is
  // sent.
  statusMenu_->ChangeMessage()->actions().first()->trigger();
  EXPECT_EQ(status->StatusText(), QStringLiteral("In the lab"));
  EXPECT_EQ(SentPresences().size(), sentBefore) << "not connected: nothing to announce";
}

TEST_F(StatusWindowsTest, TheTextEntryShowsTheStatusTextAndOpensChangeStatusMessage) {
  statusMenu_->Refresh();
  EXPECT_EQ(statusMenu_->TextEntry()->text(), QStringLiteral("Offline"));
  // Plain text format, so markup in a status text shows literally instead of being rendered.
  EXPECT_EQ(statusMenu_->TextEntry()->textFormat(), Qt::PlainText);

  ConnectAndComplete();
  status->ChangeStatusText(QStringLiteral("<b>plain</b>"));
  statusMenu_->Refresh();
  EXPECT_EQ(statusMenu_->TextEntry()->text(), QStringLiteral("<b>plain</b>"));

  statusMenu_->TextEntry()->show();
  // A click on the entry opens the change-status form filled with the current text. OK sets the
  // text and announces it.
  QTest::mouseClick(statusMenu_->TextEntry(), Qt::LeftButton);
  TChangeStatusForm* form = windows_->ChangeStatusForm();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->Memo()->toPlainText(), QStringLiteral("<b>plain</b>"));
  form->Memo()->setPlainText(QStringLiteral("Reading"));
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(status->StatusText(), QStringLiteral("Reading"));
  EXPECT_EQ(LastPresence(), QStringLiteral(R"(<presence type="available"><status>Reading</status></presence>)"));
}

TEST_F(StatusWindowsTest, TheMessageEditorStoresNewAndEditedMessages) {
  AddMessage(status::kAway, QStringLiteral("lunch"), QStringLiteral("Out for lunch"), true);
  TStatusMsgForm* form = windows_->MessageForm();

  // A new message of "away", made the default.
  bool stored = false;
  // A null message means a new one. The callback receives whether OK stored it.
  windows_->EditStatusMessage(nullptr, status::kAway, [&](bool s) { stored = s; });
  EXPECT_TRUE(form->NameEdit()->text().isEmpty());
  form->NameEdit()->setText(QStringLiteral("meeting"));
  form->TextEdit()->setPlainText(QStringLiteral("In a meeting"));
  form->MakeDefault()->setChecked(true);
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_TRUE(stored);
  ASSERT_EQ(settings->statusMsgs.size(), 2u);
  QString text;
  settings->GetDefaultStatusText(status::kAway, text);
  EXPECT_EQ(text, QStringLiteral("In a meeting"));
  // Making the new message the default clears the flag on the old default of the same status.
  EXPECT_FALSE(settings->statusMsgs.front()->isDefault) << "one default per status";

  // The first one edited and cancelled: unchanged.
  TStatusMsg* lunch = settings->statusMsgs.front().get();
  windows_->EditStatusMessage(lunch, lunch->statusType, [&](bool s) { stored = s; });
  EXPECT_EQ(form->NameEdit()->text(), QStringLiteral("lunch"));
  EXPECT_FALSE(form->MakeDefault()->isChecked());
  form->TextEdit()->setPlainText(QStringLiteral("Gone fishing"));
  // Closing without OK reports not stored and leaves the message as it was.
  form->close();
  EXPECT_FALSE(stored);
  EXPECT_EQ(lunch->text, QStringLiteral("Out for lunch"));

  // Edited and confirmed: written back in place.
  windows_->EditStatusMessage(lunch, lunch->statusType, [&](bool s) { stored = s; });
  form->TextEdit()->setPlainText(QStringLiteral("Gone fishing"));
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_TRUE(stored);
  EXPECT_EQ(settings->statusMsgs.size(), 2u);
  // The same object is edited in place, so the count stays at two.
  EXPECT_EQ(lunch->text, QStringLiteral("Gone fishing"));
  settings->GetDefaultStatusText(status::kAway, text);
  EXPECT_EQ(text, QStringLiteral("In a meeting")) << "the default stays where it was";
}

TEST_F(StatusWindowsTest, AContactsStatusMessageIsPlainText) {
  // The contact's status arrives with markup, which must show literally in a read-only view titled
  // with the JID.
  windows_->ShowContactStatus(QStringLiteral("peer@localhost"), QStringLiteral("<i>away</i>"));
  TContactStatusForm* form = windows_->ContactForm();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("peer@localhost"));
  EXPECT_EQ(form->TextView()->toPlainText(), QStringLiteral("<i>away</i>"));
  EXPECT_TRUE(form->TextView()->isReadOnly());
}

}  // namespace
}  // namespace kestrum::test
