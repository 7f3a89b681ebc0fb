// Sound files read with libsndfile and played through the PulseAudio simple API (PipeWire
// serves it too).
#pragma once

#include "looks/SoundBackend.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrum {

struct DecodedSound {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved

  std::int64_t Frames() const { return channels ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
};

// The whole file as 16-bit samples; nothing when libsndfile cannot read it.
std::optional<DecodedSound> ReadSoundFile(const QString& fileName);

class PulseSoundOutput : public ISoundOutput {
 public:
  explicit PulseSoundOutput(QString applicationName = QStringLiteral("Kestrum"));
  void Play(const QString& fileName) override;

 private:
  QByteArray appName_;
};

}  // namespace kestrum
