// Generated Jabber traffic for the benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace xmlbench {

// Messages with XHTML bodies, presences and roster results, about `bytes` long.
std::string MakeStanzaStream(std::size_t bytes);

// One message whose plain and XHTML bodies together are about `bytes` long.
std::string MakeLargeMessage(std::size_t bytes);

// Pieces of about `size` bytes, each ending after a '>' (as the program hands them over).
std::vector<std::string> CutAfterTags(const std::string& text, std::size_t size);

// Pieces of about `size` bytes, cut anywhere outside tags and references.
std::vector<std::string> CutOutsideMarkup(const std::string& text, std::size_t size);

}  // namespace xmlbench
