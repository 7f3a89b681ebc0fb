// The tray icon blinks only while events are pending; its timer is stopped otherwise.
#include <QStringList>

#include <gtest/gtest.h>

#include "main/TrayBlinker.h"
#include "support/FakeTimerFactory.h"

namespace kestrum::test {
namespace {

// count is what the blinker sees as pending; OpenFirst takes one off and tallies the openings.
class Events final : public PendingEvents {
 public:
  int count = 0;
  int opened = 0;
  int Count() const override { return count; }
  QString FirstIconId() const override { return QStringLiteral("Kestrum.Icon.Message"); }
  void OpenFirst() override {
    ++opened;
    --count;
  }
};

class Tray final : public TraySurface {
 public:
  QStringList icons;
  void SetTrayIcon(const QString& iconId, const QString&) override { icons << iconId; }
};

TEST(TrayBlinker, AlternatesWithABlankWhilePendingAndStopsAfterwards) {
  FakeTimerFactory timers;
  Events events;
  Tray tray;
  TrayBlinker blinker(timers, events, tray);
  blinker.SetStatus(QStringLiteral("Kestrum.Icon.Online"), QStringLiteral("hint"));
  // The first timer the factory made, taken to be the blinker's.
  FakeTimer* timer = timers.Timers().front();
  EXPECT_FALSE(timer->IsActive()) << "nothing pending, nothing to blink";

  events.count = 1;
  blinker.EventsChanged();
  ASSERT_TRUE(timer->IsActive());
  EXPECT_EQ(timer->Interval(), std::chrono::milliseconds(500));
  timer->Fire();
  timer->Fire();
  // mid(1) skips the status icon. EventsChanged shows the message icon, then the two fires give a
  // blank and the message icon again.
  EXPECT_EQ(tray.icons.mid(1),
            (QStringList{QStringLiteral("Kestrum.Icon.Message"), QString(), QStringLiteral("Kestrum.Icon.Message")}));

  bool restored = false;
  // With an event pending, the double click opens it instead of restoring; with none left,
  // blinking stops and the status icon returns.
  blinker.DoubleClicked([&] { restored = true; });
  EXPECT_EQ(events.opened, 1);
  EXPECT_FALSE(restored);
  EXPECT_FALSE(timer->IsActive());
  EXPECT_EQ(tray.icons.last(), QStringLiteral("Kestrum.Icon.Online"));
  // Nothing is pending now, so the restore callback runs.
  blinker.DoubleClicked([&] { restored = true; });
  EXPECT_TRUE(restored);
}

}  // namespace
}  // namespace kestrum::test
