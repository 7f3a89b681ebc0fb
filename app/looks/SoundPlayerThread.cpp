#include "looks/SoundPlayerThread.h"

#include <QSet>

namespace kestrum {

TSoundPlayerThread::TSoundPlayerThread(std::shared_ptr<ISoundOutput> output, std::function<QStringList()> takeBatch)
    : output_(std::move(output)), takeBatch_(std::move(takeBatch)) {}

TSoundPlayerThread::~TSoundPlayerThread() {
  Stop();
  wait();
}

void TSoundPlayerThread::run() {
  // A file queued several times in one batch is heard once: a burst of events gives one sound.
  QSet<QString> played;
  for (const QString& file : takeBatch_()) {
    if (stopping_) break;
    if (played.contains(file)) continue;
    played.insert(file);
    // A definition without a file (cleared by the user, or missing) is silence.
    if (!file.isEmpty() && output_) output_->Play(file);
  }
}

}  // namespace kestrum
