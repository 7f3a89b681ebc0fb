/*
 * Drives TSoundSchemeManager's batch player against a scheme written into a temporary folder, with
 * a RecordingSoundOutput as the output. Play and PlayFile queue requests, StartPlayer runs one
 * player over what is pending, and WaitForPlayer runs the event loop until that player ends. The
 * tests show that a batch plays each distinct file once in request order, and that requests made
 * during a batch are dropped. They also show that status codes 3 and 4 mute events but not files,
 * and that destroying the manager waits for its player.
 */
#include "SoundTestSupport.h"

#include <QTemporaryDir>

#include <thread>

#include <vector>

namespace {

const QString kIn = QStringLiteral("Kestrum.Sound.MessageIn");
const QString kOut = QStringLiteral("Kestrum.Sound.MessageOut");
// The scheme defines ChatIn with no file element, so requesting it plays nothing.
const QString kCleared = QStringLiteral("Kestrum.Sound.ChatIn");  // defined without a file

class SoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    WriteFile(File(QStringLiteral("in.wav")), "x");
    WriteFile(File(QStringLiteral("out.wav")), "x");
    WriteFile(File(QStringLiteral("sounddef.xml")),
              "<s><sound name=\"in\" type=\"Kestrum.Sound.MessageIn\"><file>in.wav</file></sound>"
              "<sound name=\"out\" type=\"Kestrum.Sound.MessageOut\"><file>out.wav</file></sound>"
              "<sound name=\"cleared\" type=\"Kestrum.Sound.ChatIn\"/></s>");
    // The callback reads status_ whenever the manager asks, so a test can change the status
    // between batches. It starts at 1.
    manager_ = std::make_unique<TSoundSchemeManager>(output_, [this] { return status_; });
    manager_->LoadSchemes(dir_.path());
    ASSERT_NE(manager_->CurrentScheme(), nullptr);
  }

  // Paths are cleaned so they compare equal with the manager's resolved file names under Sounds/s.
  QString File(const QString& name) const { return QDir::cleanPath(dir_.filePath(QStringLiteral("Sounds/s/") + name)); }

  // What the owner's sound timer does once the requests are in.
  void RunBatch() {
    // StartPlayer is called only when something is pending.
    if (manager_->HasPending()) manager_->StartPlayer();
    WaitForPlayer(*manager_);
  }

  QTemporaryDir dir_;
  int status_ = 1;
  std::shared_ptr<RecordingSoundOutput> output_ = std::make_shared<RecordingSoundOutput>();
  std::unique_ptr<TSoundSchemeManager> manager_;
};

struct Request {
  bool isFile;  // PlayFile, else Play
  QString argument;
};

struct BatchCase {
  const char* what;
  std::vector<Request> requests;
  QStringList heardNames;  // file names in the scheme folder, or absolute paths
};

TEST_F(SoundPlayerTest, ABatchPlaysEachFileOnceInOrder) {
  const QString emoticon = QStringLiteral("/usr/share/emoticon.wav");
  // "a file equal to an event's" shows that duplicates are found by resolved path across Play and
  // PlayFile. "an event the scheme lacks" gives an empty batch.
  const BatchCase cases[] = {
      {"five requests for one event",
       {{false, kIn}, {false, kIn}, {false, kIn}, {false, kIn}, {false, kIn}},
       {QStringLiteral("in.wav")}},
      {"two events interleaved",
       {{false, kIn}, {false, kOut}, {false, kIn}, {false, kOut}},
       {QStringLiteral("in.wav"), QStringLiteral("out.wav")}},
      {"a file and an event",
       {{true, emoticon}, {false, kOut}, {true, emoticon}},
       {emoticon, QStringLiteral("out.wav")}},
      {"a file equal to an event's",
       {{false, kIn}, {true, File(QStringLiteral("in.wav"))}},
       {QStringLiteral("in.wav")}},
      {"an event without a file", {{false, kCleared}, {false, kOut}}, {QStringLiteral("out.wav")}},
      {"an event the scheme lacks", {{false, QStringLiteral("Kestrum.Sound.Nothing")}}, {}},
  };
  for (const auto& c : cases) {
    // The output keeps everything from earlier cases, so mid(before) keeps only this batch.
    const int before = output_->Played().size();
    for (const auto& r : c.requests) r.isFile ? manager_->PlayFile(r.argument) : manager_->Play(r.argument);
    RunBatch();
    QStringList expected;
    // Relative names are resolved into the scheme folder; absolute ones are kept as they are.
    for (const auto& name : c.heardNames) expected << (name.startsWith('/') ? name : File(name));
    EXPECT_EQ(output_->Played().mid(before), expected) << c.what;
    EXPECT_FALSE(manager_->HasPending()) << c.what;
  }
}

TEST_F(SoundPlayerTest, RequestsWhileABatchPlaysAreDropped) {
  // Hold keeps the first sound blocked inside the output, so the batch is still running when the
  // next requests arrive.
  output_->Hold();
  manager_->Play(kIn);
  manager_->StartPlayer();
  // Waiting for the first sound to start guarantees that the player is mid-batch.
  output_->WaitForStarted(1);

  manager_->Play(kOut);
  manager_->PlayFile(QStringLiteral("/tmp/emoticon.wav"));
  manager_->StartPlayer();  // one batch at a time: no second player
  // The new requests sit pending while the batch runs. After the batch ends they are gone and
  // never play, as the two checks below show.
  EXPECT_TRUE(manager_->HasPending());
  output_->Release();
  WaitForPlayer(*manager_);

  EXPECT_EQ(output_->Played(), QStringList{File(QStringLiteral("in.wav"))});
  EXPECT_FALSE(manager_->HasPending());

  // The next request starts a new batch.
  manager_->Play(kOut);
  RunBatch();
  EXPECT_EQ(output_->Played(), QStringList({File(QStringLiteral("in.wav")), File(QStringLiteral("out.wav"))}));
}

struct StatusCase {
  int status;
  bool eventHeard;
};

TEST_F(SoundPlayerTest, AwayMutesEventsButNotFiles) {
  const QString emoticon = QStringLiteral("/tmp/smile.wav");
  // Only codes 3 and 4 silence events. Codes 0 to 2, 5 and 6 do not.
  const StatusCase cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {5, true}, {6, true}};
  for (const auto& c : cases) {
    status_ = c.status;
    const int before = output_->Played().size();
    manager_->Play(kIn);
    manager_->PlayFile(emoticon);
    RunBatch();
    QStringList expected;
    if (c.eventHeard) expected << File(QStringLiteral("in.wav"));
    // The explicit file is heard at every status.
    expected << emoticon;
    EXPECT_EQ(output_->Played().mid(before), expected) << "status " << c.status;
  }
}

TEST_F(SoundPlayerTest, DestroyingTheManagerWhilePlayingWaitsForThePlayer) {
  output_->Hold();
  manager_->Play(kIn);
  manager_->Play(kOut);
  manager_->StartPlayer();
  output_->WaitForStarted(1);
  // Release runs on another thread because reset blocks this one until the player ends. Without
  // it, the held sound would never finish.
  std::thread release([this] { output_->Release(); });
  manager_.reset();  // returns only once the player has ended; it may skip what is left
  release.join();
  const QStringList played = output_->Played();
  ASSERT_FALSE(played.isEmpty());
  EXPECT_EQ(played.first(), File(QStringLiteral("in.wav")));
  // out.wav may or may not have played before the player stopped.
  EXPECT_LE(played.size(), 2);
}

}  // namespace
