// Where sounds go: the player thread hands each file to an output, which plays it to the end
// before returning. The program uses the PulseAudio output; tests record what would be heard.
#pragma once

#include <QString>

namespace kestrum {

class ISoundOutput {
 public:
  virtual ~ISoundOutput() = default;
  // Plays a sound file synchronously; called on the player thread only. A file that cannot be
  // read, or a missing sound server, is silence rather than an error.
  virtual void Play(const QString& fileName) = 0;
};

}  // namespace kestrum
