// Both dialogs as a user sees them: every text fits its control on each page. The pictures
// are written to the temporary folder for a look by eye.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTcpServer>

#include <QTreeWidget>
#include "kapi/Properties.h"

#include "WizardFixture.h"
#include "accounts/LoginController.h"
#include "accounts/ServerDirectory.h"
#include "accounts/TLoginForm.h"

namespace kestrum::test {
namespace {

// Labels and buttons shown narrower than their text needs.
QStringList Clipped(QWidget* window) {
  QStringList clipped;
  // findChildren searches recursively by default, so widgets nested inside pages and layouts are
  // checked, not only the window's direct children.
  for (auto* widget : window->findChildren<QWidget*>()) {
    // Widgets hidden relative to the window are skipped, and so are Qt's own helper widgets, whose
    // object names start with "qt_".
    if (!widget->isVisibleTo(window) || widget->objectName().startsWith("qt_")) continue;
    // Only buttons and non-wrapping labels count; a wrapping label can fold its text onto more
    // lines instead of losing it.
    const bool text = qobject_cast<QAbstractButton*>(widget) ||
                      (qobject_cast<QLabel*>(widget) && !qobject_cast<QLabel*>(widget)->wordWrap());
    // A widget counts as clipped when its real width is below its minimum size hint, e.g. a button
    // laid out 80 px wide whose hint asks for 95.
    if (text && widget->width() < widget->minimumSizeHint().width()) clipped << widget->objectName();
  }
  return clipped;
}

void Save(QWidget* window, const QString& name) {
  // grab renders the window with all its children, e.g. to kestrum-accounts-1-start.png in the
  // temporary folder; the result of save is not checked.
  window->grab().save(QDir::temp().filePath("kestrum-accounts-" + name + ".png"));
}

TEST_F(WizardTest, EveryPageShowsItsTextsWhole) {
  wizard_->show();
  // Pending events are processed first so layout and resizing have settled before widths are read;
  // the name tags any failure message and the picture file.
  auto look = [&](const char* name) {
    QCoreApplication::processEvents();
    EXPECT_EQ(Clipped(wizard_.get()), QStringList()) << name;
    Save(wizard_.get(), name);
  };
  look("1-start");
  Press(QWizard::NextButton);
  QCoreApplication::processEvents();  // the empty directory location has failed by now
  // Two servers are listed by hand, one with markup in its name, so the server page is measured
  // with its list shown.
  wizard_->ShowServers(true, {{"jabber.example", "Example <b>server</b>"}, {"chat.example", "Chat"}});
  wizard_->Server()->setText("jabber.example");
  look("3-server");
  Press(QWizard::NextButton);
  wizard_->Nickname()->setFocus();
  look("4-details");
  // A server that takes the connection and never answers keeps the page waiting.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  controller_->SetNewProfileAddress("127.0.0.1", silent.serverPort());
  wizard_->Server()->setText("127.0.0.1");
  wizard_->Username()->setText("amy");
  wizard_->Password()->setText("pw");
  wizard_->Confirm()->setText("pw");
  Press(QWizard::NextButton);
  // The page must be reached before progress and results are set on it, or the pictures would show
  // the wrong page.
  ASSERT_EQ(wizard_->currentId(), TfrmNewAccountWizard::CompletionPage);
  wizard_->SetProgress(40);
  look("5-waiting");
  // A two-line detail with markup, the longest result text, checks that the failed page still
  // fits.
  wizard_->ShowResult(false, "Account Not Created", "Your new account could not be created.",
                      "This user ID is already taken on this server.\nError 409: <b>conflict</b>");
  look("5-failed");
  // Cancel closes the wizard and Open starts it again from the start page, where the
  // existing-account choice leads to the page pictured as 2.
  Press(QWizard::CancelButton);
  controller_->Open();
  Child<QRadioButton>("rbExistingAccount")->setChecked(true);
  Press(QWizard::NextButton);
  look("2-existing");
}

TEST(LoginPictures, BothHeightsShowTheirTextsWhole) {
  AccountsEnvironment env;
  // A single saved profile, made current, so the form opens filled in.
  env.settings->profiles = {AccountsEnvironment::Profile("alice", "a.example", "pw", true, false)};
  env.settings->currentProfile = env.settings->profiles[0];
  env.settings->resourceHistory = {"Kestrum"};
  env.settings->defaultResource = "Kestrum";
  TLoginForm form(nullptr);
  LoginController controller(form, *env.settings, "Kestrum");
  controller.Open();
  QCoreApplication::processEvents();
  EXPECT_EQ(Clipped(&form), QStringList());
  Save(&form, "login");
  // Showing the advanced part makes the form taller; the texts are measured again at that height.
  form.SetAdvancedShown(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(Clipped(&form), QStringList());
  Save(&form, "login-advanced");
}

}  // namespace
}  // namespace kestrum::test
