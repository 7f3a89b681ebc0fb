// The notice window as a user meets it, offscreen: where it sits, what its rows say, clicks and
// the wheel, what it looks like, and that it never takes the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "core/Paths.h"
#include "looks/IconSetManager.h"
#include "notify/NotifyRowWidget.h"
#include "notify/TNotifyWindow.h"
#include "support/FakeTimerFactory.h"
#include "support/QtPrinters.h"
#include "widgets/WindowFactory.h"

using namespace kestrum;
using kestrum::test::FakeTimerFactory;

namespace {

class NotifyWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // Made as the program makes it, through the window factory.
    icons_.Load(Paths::ProgramDir());
    WindowFactory windows;
    RegisterNotifyWindow(windows, timers_,
                         [this](const QString& id) { return icons_.FindIcon(id) ? icons_.Icon(id) : QIcon(); });
    window_.reset(dynamic_cast<TNotifyWindow*>(windows.Create(QStringLiteral("TNotifyWindow"))));
    ASSERT_NE(window_, nullptr);
    window_->SetTitle(QStringLiteral("Kestrum Jabber Client"));
  }

  NotifyRowWidget* Row(int i) const {
    return window_->findChild<NotifyRowWidget*>(QStringLiteral("notifyRow%1").arg(i));
  }

  // The notices of a busy minute: one hot (clickable) entry, one red error with its icon.
  void AddTypicalNotices(int count) {
    const NotifyEntry error =
        window_->AddNotice(QStringLiteral("Wrong password"), kNoticeError, QStringLiteral("Kestrum.Icon.Error"));
    for (int i = 1; i < count - 1; ++i)
      window_->AddNotice(QStringLiteral("Connecting, step %1").arg(i), kNoticeProgress);
    window_->AddNotice(QStringLiteral("Message from <Alice>"), kNoticeProgress, QStringLiteral("Kestrum.Icon.Connect"),
                       [this](const NotifyEntry& e) { clicked_ << e->text; });
  }

  // Pictures to look at, written only when asked for.
  void Shoot(const char* name) {
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("KESTRUM_SHOT_DIR");
    if (!dir.isEmpty()) window_->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
  }

  TIconSetManager icons_;
  FakeTimerFactory timers_;
  std::unique_ptr<TNotifyWindow> window_;
  QStringList clicked_;
};

TEST_F(NotifyWindowTest, SitsInTheWorkAreasCornerSizedToItsRows) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    int entries;
    int height;
    int visibleRows;
    int rowWidth;
    QString firstRowText;
  } cases[] = {
      {3, 90, 3, 248, QStringLiteral("Wrong password")},
      {6, 110, 4, 229, QStringLiteral("Connecting, step 2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    window_->Notices().Clear();
    AddTypicalNotices(c.entries);
    window_->Notices().Popup(true, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->size(), QSize(250, c.height));
    EXPECT_EQ(window_->geometry().bottomRight(), area.bottomRight());
    int shown = 0;
    for (int i = 0; i < NotifyController::kMaxVisibleRows; ++i) shown += Row(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, c.visibleRows);
    EXPECT_EQ(Row(0)->width(), c.rowWidth);
    EXPECT_EQ(Row(0)->accessibleName(), c.firstRowText);
    EXPECT_EQ(Row(c.visibleRows - 1)->accessibleName(), QStringLiteral("Message from <Alice>"));
    EXPECT_TRUE(Row(c.visibleRows - 1)->Newest());
    Shoot(c.entries == 3 ? "notify-3.png" : "notify-6.png");
  }
  EXPECT_EQ(window_->accessibleName(), QStringLiteral("Kestrum Jabber Client"));
  EXPECT_FALSE(window_->Notices().Entries().front()->icon.isNull()) << "the error's icon, by its ID";
  EXPECT_TRUE(window_->Notices().Entries()[1]->icon.isNull());
}

TEST_F(NotifyWindowTest, IsAToolWindowThatAsksNeverToTakeTheFocus) {
  const Qt::WindowFlags flags = window_->windowFlags();
  for (Qt::WindowType flag :
       {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
    EXPECT_TRUE(flags.testFlag(flag)) << flag;
  EXPECT_TRUE(window_->testAttribute(Qt::WA_ShowWithoutActivating));

  // Whether the window manager honours them is seen on a real display; the offscreen
  // platform activates every window it shows.
}

TEST_F(NotifyWindowTest, ClicksAndTheWheelReachTheNotices) {
  AddTypicalNotices(6);
  window_->Notices().Popup(false, true);
  QCoreApplication::processEvents();

  auto wheel = [this](int delta) {
    const QPointF at(100, 60);
    QWheelEvent event(at, window_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window_.get(), &event);
  };
  wheel(120);
  EXPECT_EQ(Row(0)->accessibleName(), QStringLiteral("Connecting, step 1"));
  EXPECT_FALSE(Row(3)->Newest());
  wheel(-120);
  EXPECT_TRUE(Row(3)->Newest());

  // The pointer over the clickable row lights it up; a click runs its action and hides.
  const QPoint onHotRow = Row(3)->geometry().center();
  QTest::mouseMove(window_.get(), onHotRow);
  EXPECT_TRUE(Row(3)->Entry()->Hot());
  QTest::mouseClick(window_.get(), Qt::LeftButton, {}, onHotRow);
  EXPECT_EQ(clicked_, QStringList({QStringLiteral("Message from <Alice>")}));
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(NotifyWindowTest, PeerTextStaysPlainAndOnOneLine) {
  const QString markup = QStringLiteral("<b>Bob</b> &amp; &Co");
  const NotifyEntry entry = window_->AddNotice(markup, kNoticeProgress);
  window_->Notices().Popup(true, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(Row(0)->ShownText(), markup);
  EXPECT_EQ(Row(0)->accessibleName(), markup);

  // Changed after the last layout, a longer text is cut with an ellipsis, never wrapped.
  entry->text = QStringLiteral("a line\nthat is far too long for the window it was laid out for, by a lot");
  const QString shown = Row(0)->ShownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
  EXPECT_EQ(window_->height(), 50);
}

TEST_F(NotifyWindowTest, PaintsTitleFrameAndHotRow) {
  AddTypicalNotices(3);
  window_->Notices().Popup(true, true);
  QCoreApplication::processEvents();
  QTest::mouseMove(window_.get(), Row(2)->geometry().center());
  const QImage image = window_->grab().toImage();
  Shoot("notify-3-hot.png");
  const auto colourAt = [&](int x, int y) { return QColor(image.pixel(x, y)).name(); };
  EXPECT_EQ(colourAt(240, 10), "#6699cc") << "title bar";
  EXPECT_EQ(colourAt(0, 50), "#6699cc") << "frame, left";
  EXPECT_EQ(colourAt(249, 89), "#6699cc") << "frame, bottom right";
  EXPECT_EQ(colourAt(240, 35), "#f1f1f1") << "plain row";
  EXPECT_EQ(colourAt(240, 75), "#a6caf0") << "hot row";
}

}  // namespace

namespace {

// The window comes up or goes away with an animation while notices keep arriving: it always
// ends in its corner, shown or hidden as the behaviour says, never half faded.
TEST_F(NotifyWindowTest, AnimationsEndWhereTheWindowBelongs) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (PopupAnimation animation : {PopupAnimation::Slide, PopupAnimation::Fade}) {
    SCOPED_TRACE(static_cast<int>(animation));
    window_->Notices().Clear();
    window_->Notices().SetAnimation(animation);
    AddTypicalNotices(3);
    window_->Notices().Popup(true, true);
    window_->AddNotice(QStringLiteral("arrives while it comes up"), kNoticeProgress);  // one row more
    QTest::qWait(300);                                                                 // lets the animation run out
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->geometry().bottomRight(), area.bottomRight());
    EXPECT_EQ(window_->height(), 110);
    EXPECT_EQ(window_->windowOpacity(), 1.0);

    window_->Notices().HideWindow();
    window_->Notices().Popup(true, true);  // back before a fade-out has ended
    QTest::qWait(300);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->windowOpacity(), 1.0);

    // A notice updated while the window fades out is laid out again; the window still goes.
    window_->Notices().HideWindow();
    window_->Notices().UpdateEntry(window_->Notices().Entries().back());
    QTest::qWait(300);
    EXPECT_FALSE(window_->isVisible());
  }
}

}  // namespace
