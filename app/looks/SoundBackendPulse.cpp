#include "looks/SoundBackendPulse.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <QFile>

namespace kestrum {

namespace {

struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

struct PulseCloser {
  void operator()(pa_simple* s) const { pa_simple_free(s); }
};

// A sound event is a short cue; anything longer than this is cut rather than held in memory.
constexpr sf_count_t kMaxFrames = 48000 * 30;

}  // namespace

std::optional<DecodedSound> ReadSoundFile(const QString& fileName) {
  if (fileName.isEmpty()) return std::nullopt;
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(QFile::encodeName(fileName).constData(), SFM_READ, &info));
  if (!file || info.channels <= 0 || info.samplerate <= 0) return std::nullopt;
  DecodedSound sound;
  sound.sampleRate = info.samplerate;
  sound.channels = info.channels;
  const sf_count_t frames = std::min(info.frames, kMaxFrames);
  sound.samples.resize(static_cast<size_t>(frames * info.channels));
  const sf_count_t read = sf_readf_short(file.get(), sound.samples.data(), frames);
  sound.samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0) * info.channels));
  return sound;
}

PulseSoundOutput::PulseSoundOutput(QString applicationName) : appName_(applicationName.toUtf8()) {}

void PulseSoundOutput::Play(const QString& fileName) {
  const auto sound = ReadSoundFile(fileName);
  if (!sound || sound->samples.empty()) return;
  pa_sample_spec sampleSpec{};
  sampleSpec.format = PA_SAMPLE_S16NE;
  sampleSpec.rate = static_cast<std::uint32_t>(sound->sampleRate);
  sampleSpec.channels = static_cast<std::uint8_t>(sound->channels);
  if (!pa_sample_spec_valid(&sampleSpec)) return;
  int error = 0;
  // One connection per sound: sounds are rare and each may have its own format. No server
  // answers with an error at once, and that is silence.
  std::unique_ptr<pa_simple, PulseCloser> stream(pa_simple_new(nullptr, appName_.constData(), PA_STREAM_PLAYBACK,
                                                               nullptr, "event sound", &sampleSpec, nullptr, nullptr,
                                                               &error));
  if (!stream) return;
  if (pa_simple_write(stream.get(), sound->samples.data(), sound->samples.size() * sizeof(std::int16_t), &error) < 0)
    return;
  pa_simple_drain(stream.get(), &error);
}

}  // namespace kestrum
