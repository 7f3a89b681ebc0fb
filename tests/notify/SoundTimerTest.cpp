// The sound timer: a queued sound wakes it, one interval later the player starts, and with
// nothing queued it stays off.
#include "../sounds/SoundTestSupport.h"
#include "notify/SoundTimer.h"
#include "support/FakeTimerFactory.h"

#include <QTemporaryDir>

using kestrum::test::FakeTimer;
using kestrum::test::FakeTimerFactory;
using namespace std::chrono_literals;

namespace {

// The sound type that the scheme written in SetUp maps to in.wav. Playing it queues that file
// unless the status mutes events.
const QString kIn = QStringLiteral("Kestrum.Sound.MessageIn");

class SoundTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    WriteFile(File(QStringLiteral("in.wav")), "x");
    WriteFile(File(QStringLiteral("sounddef.xml")),
              "<s><sound name=\"in\" type=\"Kestrum.Sound.MessageIn\"><file>in.wav</file></sound></s>");
    // The manager reads status_ through this callback, so a test can change status_ after SetUp
    // and the next Play sees the new value.
    manager_ = std::make_unique<TSoundSchemeManager>(output_, [this] { return status_; });
    manager_->LoadSchemes(dir_.path());
    ASSERT_NE(manager_->CurrentScheme(), nullptr);
  }

  QString File(const QString& name) const { return QDir::cleanPath(dir_.filePath(QStringLiteral("Sounds/s/") + name)); }
  // Only valid once a SoundTimer has asked the factory for a timer, so the tests call it only
  // after constructing one.
  FakeTimer& Timer() { return *timers_.Timers().front(); }

  QTemporaryDir dir_;
  int status_ = 1;
  std::shared_ptr<RecordingSoundOutput> output_ = std::make_shared<RecordingSoundOutput>();
  std::unique_ptr<TSoundSchemeManager> manager_;
  FakeTimerFactory timers_;
};

TEST_F(SoundTimerTest, ABurstOfRequestsStartsOneBatchAfterOneInterval) {
  SoundTimer timer(*manager_, timers_);
  EXPECT_FALSE(timer.IsRunning()) << "nothing queued, nothing to wake up for";

  // Five requests of the same type within one interval produce a single played file, as checked
  // after the timer fires.
  for (int i = 0; i < 5; ++i) manager_->Play(kIn);
  ASSERT_TRUE(timer.IsRunning());
  EXPECT_EQ(Timer().Interval(), 200ms);
  EXPECT_FALSE(manager_->PlayerRunning()) << "requests are collected first";

  // Firing stands in for the interval passing. The batch starts, and the timer turns itself off
  // until something new is queued.
  Timer().Fire();
  EXPECT_FALSE(timer.IsRunning());
  WaitForPlayer(*manager_);
  EXPECT_EQ(output_->Played(), QStringList({File(QStringLiteral("in.wav"))}));

  // Idle again: the timer stays off until the next request.
  EXPECT_EQ(timers_.FireActive(), 0);
  // A request by file path, not by sound type, also wakes the timer.
  manager_->PlayFile(QStringLiteral("/usr/share/emoticon.wav"));
  EXPECT_TRUE(timer.IsRunning());
}

TEST_F(SoundTimerTest, NothingQueuedLeavesTheTimerOff) {
  SoundTimer timer(*manager_, timers_);
  status_ = 3;  // away: events are muted, nothing is queued
  manager_->Play(kIn);
  // An undefined type queues nothing either, so neither request wakes the timer.
  manager_->Play(QStringLiteral("Kestrum.Sound.Undefined"));
  EXPECT_FALSE(timer.IsRunning());
}

TEST_F(SoundTimerTest, ATickWhileABatchPlaysStartsNoSecondPlayer) {
  SoundTimer timer(*manager_, timers_);
  // Hold keeps the first batch playing, so the second tick arrives while the player is still busy.
  output_->Hold();
  manager_->Play(kIn);
  Timer().Fire();
  output_->WaitForStarted(1);
  manager_->Play(kIn);  // dropped when the batch ends
  ASSERT_TRUE(timer.IsRunning());
  // This tick finds the player running, starts nothing and turns the timer off. The queued request
  // is dropped when the batch ends, so only one file is played in all.
  Timer().Fire();
  EXPECT_FALSE(timer.IsRunning());
  output_->Release();
  WaitForPlayer(*manager_);
  EXPECT_EQ(output_->Played().size(), 1);
}

TEST_F(SoundTimerTest, SoundsQueuedBeforeTheTimerAreNotLeftWaitingAndAGoneTimerIsNotCalled) {
  // This sound is queued before any timer exists, so the constructor itself must see the pending
  // sound and start.
  manager_->Play(kIn);
  {
    SoundTimer timer(*manager_, timers_);
    EXPECT_TRUE(timer.IsRunning());
  }
  manager_->Play(kIn);  // the timer is gone; the manager must not call it
  // The request stays pending because no timer is left to take it.
  EXPECT_TRUE(manager_->HasPending());
}

}  // namespace
