// Emoticon pictures in place of their texts in formatted text.
#pragma once

#include <QString>

class QTextDocument;

namespace kestrum {

class TEmoticonScheme;

// Hears the sound of an emoticon shown (the program hands it to the sound scheme manager's
// PlayFile, which the user's away status does not mute).
class IEmoticonSounds {
 public:
  virtual ~IEmoticonSounds() = default;
  virtual void PlayEmoticonSound(const QString& fileName) = 0;
};

// Replaces, between the positions from and to of the document, every occurrence of an emoticon's
// text by its picture: emoticons in scheme order, each one's texts in order, case-sensitive, no
// word boundaries. Only text is searched: earlier pictures and links stay as they are, so
// running it again over a message changes nothing. Each emoticon found plays its sound once
// per call, however often it occurs. Returns the number of pictures put in.
int ReplaceEmoticons(QTextDocument& document, int from, int to, const TEmoticonScheme& scheme, IEmoticonSounds* sounds);

}  // namespace kestrum
