/*
 * Tests the emoticon-scheme picker. SchemesOnDisk writes scheme folders into a temporary
 * directory, each with an icondef.xml and one solid-colour PNG per emoticon. The fixture loads
 * three schemes into a TEmoticonSchemeList and makes the second one current.
 * EmoticonSchemesController ties the list to TEmoticonSchemesForm: it selects the current scheme
 * when opened, makes the selected scheme current on OK and changes nothing on Cancel. Other tests
 * check the drawn rows pixel by pixel, the plain-text details box shown on double-click, and
 * EmoticonMenu's grid layout and signal.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "looks/EmoticonSchemeList.h"
#include "messaging/EmoticonMenu.h"
#include "messaging/EmoticonSchemeRowDelegate.h"
#include "messaging/EmoticonSchemesController.h"
#include "messaging/TEmoticonSchemesForm.h"
#include "support/QtPrinters.h"

using namespace kestrum;

namespace {

// Schemes on disk, each emoticon a solid 16-pixel picture of its own colour.
class SchemesOnDisk {
 public:
  // Emoticon i gets picture "i.png" and text ":i:", so an empty colour list gives a scheme with no
  // icons. The name is HTML-escaped in the XML so that a name with markup characters loads back
  // unchanged.
  void Add(const QString& name, const QList<QColor>& colours) {
    const QString folder = dir_.filePath(name);
    QDir().mkpath(folder);
    QString icons;
    for (qsizetype i = 0; i < colours.size(); ++i) {
      QImage picture(16, 16, QImage::Format_ARGB32);
      picture.fill(colours[i]);
      picture.save(QStringLiteral("%1/%2.png").arg(folder).arg(i));
      icons += QStringLiteral("<icon><text>:%1:</text><graphic type='image/png'>%1.png</graphic></icon>").arg(i);
    }
    QFile file(folder + "/icondef.xml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<icondef><name>%1</name><version>1.2</version><description>About %1</description>"
                              "<author>Ann</author><author>Bo</author><creation>2003-01-02</creation>%2</icondef>")
                   .arg(name.toHtmlEscaped(), icons)
                   .toUtf8());
  }
  void LoadInto(TEmoticonSchemeList& list) {
    // Folders load in name order, so the "A ", "B " and "C " prefixes fix the indexes 0, 1 and 2
    // that the tests use.
    for (const QString& entry : QDir(dir_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      ASSERT_TRUE(list.LoadScheme(dir_.filePath(entry)));
  }

 private:
  // QTemporaryDir deletes the folder and every scheme in it when the fixture is destroyed.
  QTemporaryDir dir_;
};

class EmoticonSchemesFormTest : public testing::Test {
 protected:
  void SetUp() override {
    disk_.Add("A Faces", {Qt::red, Qt::green});
    disk_.Add("B Many", {Qt::blue, Qt::blue, Qt::blue, Qt::blue, Qt::blue, Qt::blue});
    // This name holds markup characters and the scheme has no emoticons, so the tests can check
    // that names are shown as text and that zero pictures are handled.
    disk_.Add("C <b>&amp;'", {});
    disk_.LoadInto(schemes_);
    ASSERT_EQ(schemes_.Count(), 3);
    // Makes "B Many" current, so the controller is expected to open with row 1 selected.
    schemes_.SetCurrent(schemes_.Scheme(1));
  }
  QListWidget* List() { return form_.findChild<QListWidget*>("SchemeList"); }
  QPushButton* Button(const char* name) { return form_.findChild<QPushButton*>(name); }
  // The list as drawn, rows from the top.
  QImage Rendered() {
    // A fixed size puts the rows at known pixel offsets.
    form_.resize(420, 220);
    form_.show();
    QApplication::processEvents();
    return List()->viewport()->grab().toImage();
  }

  SchemesOnDisk disk_;
  TEmoticonSchemeList schemes_;
  TEmoticonSchemesForm form_{nullptr};
};

TEST_F(EmoticonSchemesFormTest, EveryControlHasAnAccessibleName) {
  for (QWidget* control : form_.findChildren<QWidget*>())
    if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QAbstractItemView*>(control)) {
      // The object name identifies any control that lacks an accessible name.
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
  EXPECT_EQ(Button("btnOK")->text(), "&Ok");
  EXPECT_TRUE(form_.isWindow());
  EXPECT_EQ(form_.windowModality(), Qt::ApplicationModal);
}

TEST_F(EmoticonSchemesFormTest, OpensOnTheCurrentSchemeAndOkMakesTheSelectedOneCurrent) {
  EmoticonSchemesController controller(schemes_, form_);
  EXPECT_EQ(form_.SelectedRow(), 1);
  List()->setCurrentRow(2);
  QTest::mouseClick(Button("btnOK"), Qt::LeftButton);
  EXPECT_EQ(schemes_.Current(), schemes_.Scheme(2));
  EXPECT_EQ(schemes_.CurrentName(), "C <b>&amp;'");
}

TEST_F(EmoticonSchemesFormTest, CancelChangesNothingAndWithoutACurrentSchemeTheFirstIsSelected) {
  schemes_.SetCurrent(nullptr);
  EmoticonSchemesController controller(schemes_, form_);
  // With no current scheme the first row is selected. Picking row 2 and then cancelling must leave
  // Current null.
  EXPECT_EQ(form_.SelectedRow(), 0);
  List()->setCurrentRow(2);
  QTest::mouseClick(Button("btnCancel"), Qt::LeftButton);
  EXPECT_EQ(schemes_.Current(), nullptr);
}

TEST_F(EmoticonSchemesFormTest, RowsShowTheFirstFourPicturesAndTheName) {
  form_.ShowSchemes(schemes_);
  const QImage list = Rendered();
  const QRect row0 = List()->visualRect(List()->model()->index(0, 0));
  const QRect row1 = List()->visualRect(List()->model()->index(1, 0));
  const auto at = [&](const QRect& row, int x, int y) { return list.pixelColor(row.left() + x, row.top() + y); };
  // Two emoticons: two pictures, the third place is white.
  EXPECT_EQ(at(row0, 3 + 8, 3 + 8), QColor(Qt::red));
  EXPECT_EQ(at(row0, 38 + 8, 3 + 8), QColor(Qt::green));
  EXPECT_EQ(at(row0, 73 + 8, 3 + 8), QColor(Qt::white));
  // Six emoticons: four pictures.
  EXPECT_EQ(at(row1, 108 + 8, 3 + 8), QColor(Qt::blue));
  // x 138 lies between the end of the fourth picture (at 124) and the name at 143, and must stay
  // white.
  EXPECT_EQ(at(row1, 143 - 5, 3 + 8), QColor(Qt::white));
  // The selected row (the current scheme) is framed in the highlight colour.
  EXPECT_EQ(at(row1, 0, row1.height() / 2), List()->palette().color(QPalette::Highlight));
  EXPECT_EQ(at(row0, 0, row0.height() / 2), QColor(Qt::white));
  // The name is drawn in black from 143 pixels on.
  bool black = false;
  // Looks for any dark pixel (HSV value under 80) in the name area, which shows that glyphs were
  // drawn.
  for (int x = 143; x < 200 && !black; ++x)
    for (int y = 0; y < row0.height() && !black; ++y) black = at(row0, x, y).value() < 80;
  EXPECT_TRUE(black);
  // The pictures are saved only for viewing by hand; nothing compares them.
  list.save("/tmp/kestrum-emoticon-schemes-list.png");
  form_.grab().save("/tmp/kestrum-emoticon-schemes.png");
}

TEST_F(EmoticonSchemesFormTest, DoubleClickShowsTheDetailsAsPlainText) {
  EmoticonSchemesController controller(schemes_, form_);
  Rendered();
  QString shown;
  Qt::TextFormat format = Qt::AutoText;
  // The box is modal: it is read and closed from the event loop it runs.
  QTimer reader;
  // A zero-interval timer fires on every pass of the event loop, including the loop that the modal
  // box's exec runs, so it can read and close the box.
  QObject::connect(&reader, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      format = box->textFormat();
      box->accept();
    }
  });
  reader.start(0);
  const QRect row2 = List()->visualRect(List()->model()->index(2, 0));
  // The single click selects row 2 first; the double click then opens the details for that row.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, row2.center());
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, row2.center());
  reader.stop();
  // The details are name, description, version, creation date, emoticon count and authors joined
  // with ", ". The name's markup stays literal because the format is PlainText.
  EXPECT_EQ(shown, "C <b>&amp;'\nAbout C <b>&amp;'\n1.2\nCreated: 2003-01-02\nEmoticons: 0\nAuthor(s): Ann, Bo");
  EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(EmoticonSchemesFormTest, MenuStartsANewColumnEveryTenPictures) {
  TEmoticonScheme scheme;
  // Twenty-three pictures in distinct hues fill two columns of ten and a third column of three.
  for (int i = 0; i < 23; ++i) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor::fromHsv(i * 15, 200, 230));
    scheme.emoticons.push_back({{QStringLiteral(":%1:").arg(i)}, picture, {}});
  }
  EmoticonMenu menu;
  menu.Fill(scheme);
  auto* grid = menu.findChild<QWidget*>("EmoticonGrid");
  ASSERT_NE(grid, nullptr);
  auto* layout = qobject_cast<QGridLayout*>(grid->layout());
  // Returns the grid (row, column) of the button named "Emoticon<index>".
  const auto place = [&](int index) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    layout->getItemPosition(layout->indexOf(grid->findChild<QToolButton*>(QStringLiteral("Emoticon%1").arg(index))),
                            &row, &column, &rowSpan, &columnSpan);
    return std::pair(row, column);
  };
  EXPECT_EQ(place(0), std::pair(0, 0));
  EXPECT_EQ(place(9), std::pair(9, 0));
  EXPECT_EQ(place(10), std::pair(0, 1));
  // Index 22 goes to column 22 / 10 = 2 and row 22 % 10 = 2.
  EXPECT_EQ(place(22), std::pair(2, 2));
  EXPECT_EQ(layout->columnCount(), 3);

  QSignalSpy chosen(&menu, &EmoticonMenu::emoticonChosen);
  auto* button = grid->findChild<QToolButton*>("Emoticon12");
  EXPECT_EQ(button->accessibleName(), ":12:");
  button->click();
  ASSERT_EQ(chosen.size(), 1);
  // The signal carries the emoticon's index in the scheme.
  EXPECT_EQ(chosen[0][0].toInt(), 12);
  // The menu is popped up only so that it can be grabbed as a picture.
  menu.popup(QPoint(0, 0));
  QApplication::processEvents();
  menu.grab().save("/tmp/kestrum-emoticon-menu.png");
}

}  // namespace
