// One running copy per user: a lock file in the runtime folder, held for the whole run. A lock
// left by a process that no longer runs is taken over.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace kestrum {

class SingleInstance {
 public:
  static constexpr const char* kLockName = "Kestrum Instant Messenger.lock";

  // folder: where the lock lives; empty means the user's runtime folder.
  explicit SingleInstance(const QString& folder = {});

  // True when this process now holds the lock (mode 0600); false when another copy runs.
  bool Acquire();
  const QString& LockPath() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace kestrum
