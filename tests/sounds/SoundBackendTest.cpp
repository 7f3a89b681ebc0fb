/*
 * Checks the sounds shipped in the source data folder through the scheme manager. Every listed
 * event must have a definition in the current scheme whose file reads as mono audio longer than a
 * twentieth of a second and at most one second long. It also checks that ReadSoundFile gives
 * nothing for unusable paths, and that the PulseAudio output returns without throwing when its
 * server address leads nowhere.
 */
#include "SoundTestSupport.h"

#include "looks/SoundBackendPulse.h"

#include <QTemporaryDir>

#include <cstdlib>

using namespace kestrum;

namespace {

// Every sound event the program plays.
const char* const kSoundIds[] = {
    "Kestrum.Sound.MessageIn",
    "Kestrum.Sound.ChatIn",
    "Kestrum.Sound.ChatMsgIn",
    "Kestrum.Sound.MessageOut",
    "Kestrum.Sound.ContactOnline",
    "Kestrum.Sound.ContactOffline",
    "Kestrum.Sound.SysMessage",
    "Kestrum.Sound.FileTransIn",
    "Kestrum.Sound.SMSIn",
    "Kestrum.Sound.HeadlineIn",
    "Kestrum.Sounds.FileTransComplete",
};

TEST(ShippedSounds, TheDefaultSchemeHasAShortReadableSoundForEveryEvent) {
  TSoundSchemeManager manager(std::make_shared<RecordingSoundOutput>());
  manager.LoadSchemes(QStringLiteral(KESTRUM_SOURCE_DATA_DIR));
  ASSERT_NE(manager.CurrentScheme(), nullptr);
  EXPECT_FALSE(manager.CurrentScheme()->Name().isEmpty());
  for (const char* id : kSoundIds) {
    const TSoundDef* def = manager.CurrentScheme()->FindLast(QString::fromLatin1(id));
    ASSERT_NE(def, nullptr) << id;
    EXPECT_FALSE(def->name.isEmpty()) << id;
    const auto sound = ReadSoundFile(def->fileName);
    ASSERT_TRUE(sound.has_value()) << id << " " << def->fileName.toStdString();
    // For example, at 44100 Hz a sound needs more than 2205 frames and at most 44100.
    EXPECT_GT(sound->Frames(), sound->sampleRate / 20) << id;  // audible
    EXPECT_LE(sound->Frames(), sound->sampleRate) << id;       // at most a second
    EXPECT_EQ(sound->channels, 1) << id;
  }
}

TEST(SoundFiles, UnreadableFilesGiveNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notSound = dir.filePath(QStringLiteral("text.wav"));
  WriteFile(notSound, "RIFF but not really a wave file");
  // The cases are an empty path, a file that was never written, a text file that merely starts
  // with "RIFF", and a folder.
  const QString cases[] = {QString(), dir.filePath(QStringLiteral("missing.wav")), notSound, dir.path()};
  for (const auto& path : cases) EXPECT_FALSE(ReadSoundFile(path).has_value()) << path.toStdString();
}

TEST(PulseOutput, NoSoundServerIsSilence) {
  // A server address where nothing listens: the output must return, neither throwing nor
  // waiting, for readable and unreadable files alike.
  ::setenv("PULSE_SERVER", "unix:/nonexistent/kestrum-test-pulse", 1);
  // The output is built after PULSE_SERVER is set, so its connection attempt uses the unreachable
  // address.
  PulseSoundOutput output;
  const QString shipped = QStringLiteral(KESTRUM_SOURCE_DATA_DIR "/Sounds/Default/chat_msg_in.wav");
  // The file is first confirmed readable, so the first Play reaches the output with real audio
  // rather than failing at the read.
  ASSERT_TRUE(ReadSoundFile(shipped).has_value());
  EXPECT_NO_THROW(output.Play(shipped));
  EXPECT_NO_THROW(output.Play(QStringLiteral("/nonexistent.wav")));
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
