#pragma once

#include <cstddef>
#include <string_view>

namespace stanzer::net {

// The blocking byte pipe a proxy handshake talks over.
class ByteStream {
 public:
  virtual void Write(std::string_view bytes) = 0;
  // Fills buffer with exactly size bytes; throws when the stream ends first.
  virtual void ReadExact(char* buffer, std::size_t size) = 0;

 protected:
  ~ByteStream() = default;
};

}  // namespace stanzer::net
