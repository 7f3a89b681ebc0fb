/*
 * Keeps the loaded sound schemes, queues sound definitions for events, and gives them to one
 * player thread at a time. Play and PlayFile append copies to pending_ under pendingLock_ and call
 * the queued handler. StartPlayer launches a thread that reads the batch through TakeBatch. The
 * thread's finished signal, delivered through receiver_, then resets the player and clears the
 * queue.
 */
#include "looks/SoundSchemeManager.h"

#include "looks/SoundPlayerThread.h"

#include <QDir>

namespace kestrum {

namespace {
constexpr int kStatusAway = 3;
constexpr int kStatusExtendedAway = 4;
}  // namespace

TSoundSchemeManager::TSoundSchemeManager(std::shared_ptr<ISoundOutput> output, std::function<int()> userStatus)
    : output_(std::move(output)), userStatus_(std::move(userStatus)) {}

// Stop skips the rest of the batch, and wait blocks until the sound now playing has ended.
TSoundSchemeManager::~TSoundSchemeManager() {
  if (player_) {
    player_->Stop();
    player_->wait();
  }
}

void TSoundSchemeManager::LoadSchemes(const QString& programFolder) {
  const QDir sounds(QDir(programFolder).filePath(QString::fromLatin1(kSoundsFolder)));
  // Name order, so the scheme that becomes current does not depend on the file system.
  const QStringList entries = sounds.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries) {
    auto scheme = std::make_unique<TSoundScheme>();
    LoadScheme(sounds.filePath(entry), *scheme);
    // A folder whose sounddef.xml is missing, damaged or empty yields no definitions and is
    // dropped.
    if (!scheme->Definitions().empty()) schemes_.push_back(std::move(scheme));
  }
  if (!schemes_.empty()) current_ = schemes_.front().get();
}

void TSoundSchemeManager::SetCurrentScheme(TSoundScheme* scheme) {
  for (const auto& s : schemes_)
    if (s.get() == scheme) {
      current_ = scheme;
      return;
    }
  // A pointer that none of schemes_ owns leaves no current scheme rather than a dangling one.
  current_ = nullptr;
}

void TSoundSchemeManager::Play(const QString& soundId) {
  // Without a status callback the code is 1, which is neither away code, so sounds play.
  const int status = userStatus_ ? userStatus_() : 1;
  if (status == kStatusAway || status == kStatusExtendedAway) return;
  if (!current_) return;
  const TSoundDef* def = current_->FindLast(soundId);
  if (!def) return;
  {
    std::lock_guard lock(pendingLock_);
    pending_.push_back(*def);
  }
  if (queued_) queued_();
}

void TSoundSchemeManager::PlayFile(const QString& fileName) {
  {
    std::lock_guard lock(pendingLock_);
    pending_.push_back(TSoundDef{QString::fromLatin1(TSoundDef::kTemporaryType), fileName, {}});
  }
  if (queued_) queued_();
}

void TSoundSchemeManager::AssignFile(const QString& soundId, const QString& fileName) {
  if (current_) current_->AssignFile(soundId, fileName);
}

bool TSoundSchemeManager::HasPending() const {
  std::lock_guard lock(pendingLock_);
  return !pending_.empty();
}

QStringList TSoundSchemeManager::TakeBatch() const {
  std::lock_guard lock(pendingLock_);
  QStringList files;
  for (const auto& def : pending_) files << def.fileName;
  return files;
}

void TSoundSchemeManager::StartPlayer() {
  if (player_) return;
  player_ = std::make_unique<TSoundPlayerThread>(output_, [this] { return TakeBatch(); });
  QObject::connect(player_.get(), &QThread::finished, &receiver_, [this] { PlayerFinished(); });
  player_->start();
}

void TSoundSchemeManager::PlayerFinished() {
  if (!player_) return;
  // Waits so that the thread has fully returned before its QThread object is destroyed.
  player_->wait();
  player_.reset();
  std::lock_guard lock(pendingLock_);
  // Everything queued while the batch played is dropped here along with the batch itself.
  pending_.clear();
}

}  // namespace kestrum
