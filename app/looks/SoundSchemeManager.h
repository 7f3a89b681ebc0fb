// Turns sound event IDs ("Kestrum.Sound.MessageIn") into sound files of the current scheme and
// plays them in batches on the player thread. Lives on the user-interface thread; the owner's
// 200 ms sound timer calls StartPlayer() whenever HasPending() holds.
#pragma once

#include "looks/SoundBackend.h"
#include "looks/SoundScheme.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrum {

class TSoundPlayerThread;

class TSoundSchemeManager {
 public:
  static constexpr const char* kSoundsFolder = "Sounds";

  // `userStatus` gives the user's status code (3 away and 4 extended away mute Play); unset
  // means available.
  TSoundSchemeManager(std::shared_ptr<ISoundOutput> output, std::function<int()> userStatus = {});
  ~TSoundSchemeManager();
  TSoundSchemeManager(const TSoundSchemeManager&) = delete;
  TSoundSchemeManager& operator=(const TSoundSchemeManager&) = delete;

  // Scans "Sounds" in the program folder: every subfolder whose "sounddef.xml" defines at least
  // one sound is a scheme, in name order; the first becomes current.
  void LoadSchemes(const QString& programFolder);
  // (Re)fills a scheme from a folder.
  static void LoadScheme(const QString& folder, TSoundScheme& scheme) { scheme.Load(folder); }

  const std::vector<std::unique_ptr<TSoundScheme>>& Schemes() const { return schemes_; }
  TSoundScheme* CurrentScheme() const { return current_; }
  // One of Schemes(), or nothing.
  void SetCurrentScheme(TSoundScheme* scheme);

  // Queues the current scheme's sound for an event ID; nothing while the user is away.
  void Play(const QString& soundId);
  // Queues a single file (emoticon sounds); heard whatever the status.
  void PlayFile(const QString& fileName);
  // The user's own file for an event ID of the current scheme.
  void AssignFile(const QString& soundId, const QString& fileName);

  // Called on the owner's thread after a sound was queued, so the owner's sound timer runs only
  // while there is something to play.
  void SetQueuedHandler(std::function<void()> handler) { queued_ = std::move(handler); }

  bool HasPending() const;
  // Starts a batch unless one is playing. Requests queued while it plays are dropped when it
  // ends; the next batch starts with the next request.
  void StartPlayer();
  bool PlayerRunning() const { return player_ != nullptr; }

 private:
  QStringList TakeBatch() const;
  void PlayerFinished();

  std::shared_ptr<ISoundOutput> output_;
  std::function<int()> userStatus_;
  std::function<void()> queued_;
  std::vector<std::unique_ptr<TSoundScheme>> schemes_;
  std::vector<TSoundDef> pending_;  // copies: a scheme reloaded meanwhile cannot pull them away
  mutable std::mutex pendingLock_;
  std::unique_ptr<TSoundPlayerThread> player_;
  TSoundScheme* current_ = nullptr;
  QObject receiver_;  // takes the player's end on this object's thread
};

}  // namespace kestrum
