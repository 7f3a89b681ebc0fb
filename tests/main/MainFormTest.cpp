// The main window's own mouse handling: a double click on its free area is the window's, one
// on a list stays the list's.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "main/TMainForm.h"

namespace kestrum {
namespace {

TEST(MainForm, ADoubleClickOnTheFreeAreaIsTheWindowsOnly) {
  TMainForm form(nullptr);
  form.resize(240, 480);
  form.show();
  QSignalSpy doubleClicked(&form, &TMainForm::freeAreaDoubleClicked);
  QSignalSpy menuAsked(&form, &QWidget::customContextMenuRequested);

  // Between the buttons and the window's edge: the layout's margin.
  QTest::mouseDClick(&form, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  EXPECT_EQ(doubleClicked.count(), 1);
  QTest::mouseDClick(form.ContactList()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(doubleClicked.count(), 1);
  QTest::mouseDClick(&form, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
  EXPECT_EQ(doubleClicked.count(), 1);

  // A right click there asks for the window's context menu.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(1, 1), form.mapToGlobal(QPoint(1, 1)));
  QCoreApplication::sendEvent(&form, &rightClick);
  EXPECT_EQ(menuAsked.count(), 1);
}

}  // namespace
}  // namespace kestrum
