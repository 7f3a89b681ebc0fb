// Turning the bytes of the stream into text, one read at a time.
#pragma once

#include <string>
#include <string_view>

namespace stanzer {

// Decodes UTF-8 read by read. A character whose bytes are split between two reads is held
// back until the rest arrives, so that it is not garbled into two replacement characters.
class ReceivedTextDecoder {
 public:
  std::u16string Decode(std::string_view bytes);

 private:
  std::string pending_;
};

// Spots the server's stream error in the received text, also when its start tag is split
// between two reads.
class StreamErrorWatch {
 public:
  bool Seen(std::u16string_view text) { return Find(text) != std::u16string_view::npos; }
  // Where in text the stream error starts (0 when its start tag began in an earlier read), or
  // npos. What comes before it is ordinary stanzas and still counts.
  std::size_t Find(std::u16string_view text);

 private:
  std::u16string tail_;
};

}  // namespace stanzer
