/*
 * Tests the language-file translator on a window that holds one widget of each kind it handles.
 * FillMissing writes a form's design texts into its INI section and keeps keys that are already
 * there. Apply copies the section's values onto the named widgets, and ApplyCaption sets the
 * window title as a separate step. TranslateWindow and TranslateWindowCaption do the same through
 * the language chosen in the localization singleton. Each fixture writes its language file into an
 * isolated home directory, so tests do not see each other's files.
 */
#include "widgets/WindowTranslator.h"

#include "core/IniFile.h"
#include "core/Localization.h"

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kestrum;

namespace {

// A window with one component of every kind the translator knows.
struct TestWindow {
  // The "spc_" prefix marks a label that is filled at run time, and the translator neither writes
  // nor applies it. The label with an empty name has no key at all.
  TestWindow() {
    window.setWindowTitle("Log In");
    auto* layout = new QVBoxLayout(&window);
    button = Add<QPushButton>(layout, "btnOk", "&OK");
    label = Add<QLabel>(layout, "lblName", "Multi\nline");
    reserved = Add<QLabel>(layout, "spc_lblInfo", "filled at run time");
    unnamed = Add<QLabel>(layout, "", "no name");
    check = Add<QCheckBox>(layout, "chkSave", "Save password");
    group = new QGroupBox("Account", &window);
    group->setObjectName("grpAccount");
    layout->addWidget(group);
    tabs = new QTabWidget(&window);
    page = new QWidget;
    page->setObjectName("tabGeneral");
    tabs->addTab(page, "General");
    layout->addWidget(tabs);
    tree = new QTreeWidget(&window);
    tree->setObjectName("lvFiles");
    tree->setHeaderLabels({"Name", "Size"});
    layout->addWidget(tree);
    status = new QStatusBar(&window);
    status->setObjectName("StatusBar");
    panel0 = new QLabel("Ready", status);
    // The second status panel has empty text, and FillMissing writes no key for it.
    panel1 = new QLabel("", status);
    status->addWidget(panel0);
    status->addWidget(panel1);
    layout->addWidget(status);
    menu = new QMenu("File", &window);
    menu->setObjectName("mnuFile");
    action = new QAction("Exit", &window);
    action->setObjectName("actExit");
    menu->addAction(action);
  }
  template <class W>
  W* Add(QVBoxLayout* layout, const char* name, const char* text) {
    auto* widget = new W(text, &window);
    widget->setObjectName(name);
    layout->addWidget(widget);
    return widget;
  }

  QWidget window;
  QPushButton* button;
  QLabel* label;
  QLabel* reserved;
  QLabel* unnamed;
  QCheckBox* check;
  QGroupBox* group;
  QTabWidget* tabs;
  QWidget* page;
  QTreeWidget* tree;
  QStatusBar* status;
  QLabel* panel0;
  QLabel* panel1;
  QMenu* menu;
  QAction* action;
};

class WindowTranslatorTest : public ::testing::Test {
 protected:
  // Writes the given bytes as English.lng in the isolated home and returns the full path.
  QString LanguageFile(const QByteArray& text) {
    home_.WriteFile("English.lng", text);
    return home_.Path("English.lng");
  }
  kestrum::test::IsolatedHome home_;
};

TEST_F(WindowTranslatorTest, FillWritesTheDesignTextsThatAreMissing) {
  TestWindow w;
  // Only btnOk is present beforehand, so it is the one design text that must not be overwritten.
  const QString file = LanguageFile("[TLoginForm]\r\nbtnOk=&Fine\r\n");
  TLngINISupp(file).FillMissing(&w.window, "TLoginForm");

  const TIniFile ini(file);
  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Caption", "Log In"},
      {"btnOk", "&Fine"},  // present already: kept
      {"lblName", "Multi\\nline"},
      {"chkSave", "Save password"},
      {"grpAccount", "Account"},
      {"tabGeneral", "General"},
      {"lvFiles.Columns[0]", "Name"},
      {"lvFiles.Columns[1]", "Size"},
      {"StatusBar.Panels[0]", "Ready"},
      {"mnuFile", "File"},
      {"actExit", "Exit"},
  };
  // A key absent from the file reads as "<missing>". Note that the expected value for lblName
  // stores the line break as a backslash followed by n, which keeps the value on one INI line.
  for (const Case& c : cases) EXPECT_EQ(ini.ReadString("TLoginForm", c.key, "<missing>"), c.expected) << c.key;
  // The reserved label, the empty second panel and the unnamed label (whose key would be empty)
  // are never written.
  for (const char* absent : {"spc_lblInfo", "StatusBar.Panels[1]", ""})
    EXPECT_FALSE(ini.ValueExists("TLoginForm", absent)) << absent;
}

TEST_F(WindowTranslatorTest, ApplySetsEveryNamedTextButReservedOnes) {
  TestWindow w;
  // Several keys here probe edge cases. LBLNAME differs from lblName only in case and still
  // applies. Only column 1 of the tree is given, so column 0 keeps "Name". unknownComponent
  // matches no widget and is ignored. The TOtherForm section is never read for TLoginForm.
  const QString file = LanguageFile(
      "[TLoginForm]\r\n"
      "Caption=Anmelden\r\n"
      "btnOk=&Gut\r\n"
      "LBLNAME=Zwei\\nZeilen\r\n"
      "spc_lblInfo=must not appear\r\n"
      "chkSave=Passwort speichern\r\n"
      "grpAccount=Konto\r\n"
      "tabGeneral=Allgemein\r\n"
      "lvFiles.Columns[1]=Größe\r\n"
      "StatusBar.Panels[0]=Bereit\r\n"
      "mnuFile=Datei\r\n"
      "actExit=Beenden\r\n"
      "unknownComponent=ignored\r\n"
      "[TOtherForm]\r\n"
      "lblName=wrong section\r\n");
  const TLngINISupp translator(file);
  // Apply sets the widget texts but leaves the window title alone.
  translator.Apply(&w.window, "TLoginForm");

  EXPECT_EQ(w.button->text(), "&Gut");
  EXPECT_EQ(w.label->text(), "Zwei\nZeilen");
  EXPECT_EQ(w.reserved->text(), "filled at run time");
  EXPECT_EQ(w.unnamed->text(), "no name");
  EXPECT_EQ(w.check->text(), "Passwort speichern");
  EXPECT_EQ(w.group->title(), "Konto");
  EXPECT_EQ(w.tabs->tabText(0), "Allgemein");
  EXPECT_EQ(w.tree->headerItem()->text(0), "Name");
  EXPECT_EQ(w.tree->headerItem()->text(1), QString::fromUtf8("Größe"));
  EXPECT_EQ(w.panel0->text(), "Bereit");
  EXPECT_EQ(w.menu->title(), "Datei");
  EXPECT_EQ(w.action->text(), "Beenden");
  EXPECT_EQ(w.window.windowTitle(), "Log In");  // the caption comes after the window's own set-up

  translator.ApplyCaption(&w.window, "TLoginForm");
  EXPECT_EQ(w.window.windowTitle(), "Anmelden");
  // The file has no section for this form, and the title then becomes the literal "ERROR".
  translator.ApplyCaption(&w.window, "TNoSuchForm");
  EXPECT_EQ(w.window.windowTitle(), "ERROR");
}

TEST_F(WindowTranslatorTest, AFirstShownWindowKeepsItsDesignTexts) {
  TestWindow w;
  const QString file = LanguageFile("[Kestrum_Strings]\r\nSHello=Hello\r\n");
  const TLngINISupp translator(file);
  // Applying right after filling uses the texts just written, which are the design texts, so
  // nothing visible changes. The reserved label keeps its run-time text because it is skipped.
  translator.FillMissing(&w.window, "TLoginForm");
  w.reserved->setText("changed at run time");
  translator.Apply(&w.window, "TLoginForm");
  translator.ApplyCaption(&w.window, "TLoginForm");
  EXPECT_EQ(w.button->text(), "&OK");
  EXPECT_EQ(w.label->text(), "Multi\nline");
  EXPECT_EQ(w.tabs->tabText(0), "General");
  EXPECT_EQ(w.window.windowTitle(), "Log In");
  EXPECT_EQ(w.reserved->text(), "changed at run time");
  EXPECT_EQ(TIniFile(file).ReadString("Kestrum_Strings", "SHello"), "Hello");  // the rest of the file stays
}

TEST_F(WindowTranslatorTest, AReadOnlyFileIsNotFilledButStillApplied) {
  TestWindow w;
  home_.WriteFile("ro/English.lng", "[TLoginForm]\r\nbtnOk=Fein\r\n");
  const QString file = home_.Path("ro/English.lng");
  // The bytes are kept for comparison. The directory is made 0500 and the file 0400, so neither
  // the file nor a new file beside it can be written.
  const QByteArray before = kestrum::test::ReadAll(file);
  ::chmod(QFile::encodeName(home_.Path("ro")).constData(), 0500);
  ::chmod(QFile::encodeName(file).constData(), 0400);

  const TLngINISupp translator(file);
  translator.FillMissing(&w.window, "TLoginForm");
  translator.Apply(&w.window, "TLoginForm");
  ::chmod(QFile::encodeName(home_.Path("ro")).constData(), 0700);

  if (::geteuid() != 0) {  // root writes regardless of modes
    EXPECT_EQ(kestrum::test::ReadAll(file), before);
  }
  // Even though nothing could be filled, the value already in the file is still applied.
  EXPECT_EQ(w.button->text(), "Fein");
  EXPECT_EQ(w.label->text(), "Multi\nline");
}

TEST_F(WindowTranslatorTest, TranslateWindowUsesTheSelectedLanguage) {
  TestWindow w;
  TLocalization& l10n = TLocalization::Instance();
  // The localization singleton is shared by the whole process, so it is cleared before the test
  // and again at the end.
  l10n.Clear();
  TranslateWindow(&w.window, "TLoginForm");  // no language: nothing happens
  EXPECT_EQ(w.button->text(), "&OK");

  home_.WriteFile(
      "program/Languages/German.lng",
      "[Language]\r\nName=Deutsch\r\nPrimaryLangID=7\r\n[TLoginForm]\r\nCaption=Anmelden\r\nbtnOk=&Gut\r\n");
  l10n.ScanLanguages(home_.Path("program"));
  // The language is chosen by its primary language ID: "0x07" matches the file's PrimaryLangID=7.
  ASSERT_TRUE(l10n.ChooseLanguage("0x07", 0));
  TranslateWindow(&w.window, "TLoginForm");
  TranslateWindowCaption(&w.window, "TLoginForm");
  EXPECT_EQ(w.button->text(), "&Gut");
  EXPECT_EQ(w.window.windowTitle(), "Anmelden");
  // Translating also filled the missing design texts into the selected language's file.
  EXPECT_EQ(TIniFile(home_.Path("program/Languages/German.lng")).ReadString("TLoginForm", "chkSave"), "Save password");
  l10n.Clear();
}

}  // namespace
