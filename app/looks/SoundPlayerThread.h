// Plays one batch of queued sounds on a thread of its own, so that no window waits for a sound.
#pragma once

#include "looks/SoundBackend.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace kestrum {

class TSoundPlayerThread : public QThread {
 public:
  // `takeBatch` returns the files queued at the moment the batch starts (read under the
  // manager's lock).
  TSoundPlayerThread(std::shared_ptr<ISoundOutput> output, std::function<QStringList()> takeBatch);
  ~TSoundPlayerThread() override;

  // Skips what is left of the batch after the sound now playing (the program is ending).
  void Stop() { stopping_ = true; }

 protected:
  void run() override;

 private:
  std::shared_ptr<ISoundOutput> output_;
  std::function<QStringList()> takeBatch_;
  std::atomic<bool> stopping_{false};
};

}  // namespace kestrum
