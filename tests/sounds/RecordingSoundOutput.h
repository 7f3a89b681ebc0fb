// A sound output for tests: records every file it is asked to play, and can hold a sound
// "playing" until the test lets it finish.
#pragma once

#include "looks/SoundBackend.h"

#include <QStringList>

#include <condition_variable>
#include <mutex>

using namespace kestrum;

class RecordingSoundOutput : public ISoundOutput {
 public:
  void Play(const QString& fileName) override {
    std::unique_lock lock(mutex_);
    played_ << fileName;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_; });
  }

  QStringList Played() const {
    std::lock_guard lock(mutex_);
    return played_;
  }

  // Sounds started from now on keep playing until Release().
  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // Waits until `count` sounds have started.
  void WaitForStarted(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return played_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  QStringList played_;
  bool holding_ = false;
};
