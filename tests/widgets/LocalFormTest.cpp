/*
 * Tests TLocalForm on a small login form: translation from a German language file on the first
 * show and again on a LanguageChange event, the design texts when no language is chosen, and
 * window geometry saved on hide and restored by the next form of the same name.
 * MemoryGeometryStore keeps geometry in a hash the tests can inspect. The fixture clears the
 * localization singleton before and after each test, so a language chosen in one test does not
 * carry over into the next.
 */
#include "widgets/TLocalForm.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/Localization.h"
#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "widgets/WindowGeometryStore.h"

using namespace kestrum;

namespace {

using kestrum::TLocalForm;
using kestrum::WindowGeometryStore;

class MemoryGeometryStore final : public WindowGeometryStore {
 public:
  QByteArray Load(const QString& windowName) const override { return saved.value(windowName); }
  void Save(const QString& windowName, const QByteArray& geometry) override { saved.insert(windowName, geometry); }
  QHash<QString, QByteArray> saved;
};

class LoginForm final : public TLocalForm {
 public:
  // "TLoginForm" names both the window for geometry and the language file section in which Caption
  // and lblName are looked up.
  explicit LoginForm(WindowGeometryStore* store) : TLocalForm(QStringLiteral("TLoginForm"), store) {
    setWindowTitle(QStringLiteral("Log In"));
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(QStringLiteral("Name"), this);
    label->setObjectName(QStringLiteral("lblName"));
    layout->addWidget(label);
  }
  QLabel* label;
};

class LocalFormTest : public ::testing::Test {
 protected:
  void SetUp() override { TLocalization::Instance().Clear(); }
  void TearDown() override { TLocalization::Instance().Clear(); }

  // Each call replaces the whole file; the language-change test uses this to give the same keys
  // new texts.
  void WriteGerman(const QByteArray& formSection) {
    home_.WriteFile(QStringLiteral("program/Languages/German.lng"),
                    "[Language]\r\nName=Deutsch\r\nPrimaryLangID=7\r\n[TLoginForm]\r\n" + formSection);
  }
  void SelectGerman() {
    TLocalization& l10n = TLocalization::Instance();
    l10n.ScanLanguages(home_.Path(QStringLiteral("program")));
    ASSERT_TRUE(l10n.ChooseLanguage(QStringLiteral("0x07"), 0));
  }

  kestrum::test::IsolatedHome home_;
};

TEST_F(LocalFormTest, FirstShowTranslatesAndALanguageChangeTranslatesAgain) {
  WriteGerman("Caption=Anmelden\r\nlblName=Benutzer\r\n");
  SelectGerman();
  LoginForm form(nullptr);
  EXPECT_EQ(form.objectName(), "TLoginForm");
  // Construction alone must not translate: the label keeps its design text until the form is
  // shown.
  EXPECT_EQ(form.label->text(), "Name") << "translated before the subclass finished its set-up";

  form.show();
  EXPECT_EQ(form.windowTitle(), "Anmelden");
  EXPECT_EQ(form.label->text(), "Benutzer");

  // The language is not chosen again; the expectations below show that the LanguageChange event
  // rereads the file's texts.
  WriteGerman("Caption=Anmeldung\r\nlblName=Nutzer\r\n");
  QEvent change(QEvent::LanguageChange);
  QApplication::sendEvent(&form, &change);
  EXPECT_EQ(form.windowTitle(), "Anmeldung");
  EXPECT_EQ(form.label->text(), "Nutzer");
}

TEST_F(LocalFormTest, WithoutALanguageTheDesignTextsStay) {
  LoginForm form(nullptr);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Log In");
  EXPECT_EQ(form.label->text(), "Name");
}

TEST_F(LocalFormTest, GeometryIsSavedOnHideAndRestoredByTheNextWindowOfThatName) {
  MemoryGeometryStore store;
  const QRect placed(40, 50, 321, 234);
  {
    LoginForm form(&store);
    form.show();
    form.setGeometry(placed);
    // The geometry is saved on hide; the form is also destroyed at the end of the block.
    form.hide();
  }
  ASSERT_TRUE(store.saved.contains(QStringLiteral("TLoginForm")));
  EXPECT_EQ(store.saved.size(), 1);

  LoginForm again(&store);
  again.show();
  EXPECT_EQ(again.geometry(), placed);
}

TEST_F(LocalFormTest, AWindowNeverShownSavesNoGeometry) {
  MemoryGeometryStore store;
  { LoginForm form(&store); }
  EXPECT_TRUE(store.saved.isEmpty());
}

TEST_F(LocalFormTest, TheHiveStoreKeepsGeometryPerWindowName) {
  kestrum::HiveWindowGeometryStore store;
  // The explicit length 12 keeps the zero byte and every byte after it, where a plain char pointer
  // would stop at the zero.
  const QByteArray geometry("\x01\x00\xff geometry", 12);
  store.Save(QStringLiteral("TLoginForm"), geometry);
  // A second store object loads what the first saved, so the geometry outlives the store object;
  // an unknown window name gives an empty array.
  EXPECT_EQ(kestrum::HiveWindowGeometryStore().Load(QStringLiteral("TLoginForm")), geometry);
  EXPECT_TRUE(store.Load(QStringLiteral("TChatForm")).isEmpty());
}

}  // namespace
