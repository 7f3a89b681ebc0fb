/*
 * Opens the real about window over the fixture's services, speaking a copy of the English language
 * file. Controls are found by object name to check the branding texts, the component list, and the
 * remove button following the selection. It also checks that every label, button and tree carries
 * an accessible name, and that the window deletes itself when closed.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>


#include "AboutFixture.h"
#include "about/AboutWindow.h"
#include "about/TAboutForm.h"
#include "core/Localization.h"
#include "core/Paths.h"
#include "support/QtPrinters.h"
#include "support/program/EnglishCopy.h"

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The window speaks the shipped English; showing it writes its texts into the language file,
// so the test works on a copy.
class AboutFormTest : public AboutFixture {
 protected:
  // Runs after the fixture's constructor has written the hives. ASSERT_NO_FATAL_FAILURE ends the
  // test if copying the language file failed.
  void SetUp() override {
    const QString program = home_.MakeDir(QStringLiteral("languages"));
    ASSERT_NO_FATAL_FAILURE(UseEnglishCopy(program));
  }
  // Clears the shared localization singleton, so the next test does not start with this test's
  // language.
  void TearDown() override { TLocalization::Instance().Clear(); }
};

// Saves a picture of the window where KESTRUM_SHOTS names a folder, for a person to look at.
void Shoot(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("KESTRUM_SHOTS");
  if (!folder.isEmpty()) window->grab().save(folder + QLatin1Char('/') + name);
}

TEST_F(AboutFormTest, WindowShowsBothPagesAndFollowsTheSelection) {
  // A QPointer turns null once the window deletes itself, which the last check relies on.
  QPointer<TAboutForm> form = ShowAboutWindow(*services_, nullptr);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(form->windowTitle(), "About Kestrum");
  auto* name = form->findChild<QLabel*>(QStringLiteral("lblName"));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), "Kestrum Instant Messenger");
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("lblInfo"))->isVisible());
  EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("imgLogo"))->pixmap().isNull());
  Shoot(form, QStringLiteral("about.png"));

  auto* pages = form->findChild<QTabWidget*>(QStringLiteral("tabPages"));
  pages->setCurrentIndex(1);
  auto* list = form->findChild<QTreeWidget*>(QStringLiteral("lstComponents"));
  auto* remove = form->findChild<QPushButton*>(QStringLiteral("btnRemove"));
  // Three rows, not four: the hidden entry is left out.
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Good");
  EXPECT_EQ(list->topLevelItem(1)->text(1), "Yes");
  EXPECT_EQ(list->topLevelItem(2)->text(1), "No");
  EXPECT_FALSE(remove->isEnabled());

  list->setCurrentItem(list->topLevelItem(2));
  EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("memDescription"))->toPlainText(),
            "This component requires a more recent version of Kestrum");
  EXPECT_TRUE(remove->isEnabled());
  Shoot(form, QStringLiteral("about-components.png"));

  // The failing control is named by its objectName in the message.
  for (QWidget* control : form->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(control) || qobject_cast<QPushButton*>(control) || qobject_cast<QTreeWidget*>(control)) {
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
  }

  form->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  // Outside a running event loop, deleteLater() objects stay pending. The wait lets the close run,
  // and the explicit DeferredDelete dispatch performs the deletion.
  QTest::qWait(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form) << "the window goes when it closes";
}

TEST_F(AboutFormTest, EmptyAboutTextIsHidden) {
  // The branding names only the application, so the about text and the logo are empty and their
  // widgets stay hidden.
  home_.WriteFile(QStringLiteral("program/Branding/branding.xml"), "<branding><appName>Kestrum</appName></branding>");
  services_->SetProgramFolder(home_.Path(QStringLiteral("program")));
  services_->LoadBranding();
  std::unique_ptr<TAboutForm> form(ShowAboutWindow(*services_, nullptr));
  // The unique_ptr owns the window. Delete-on-close is turned off, so Qt does not delete it a
  // second time.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("lblInfo"))->isVisible());
  EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("imgLogo"))->isVisible());
}

}  // namespace
