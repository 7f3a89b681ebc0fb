#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stanzer::net {

// The server's opening of the stream, split from the text received so far.
struct StreamOpening {
  std::string id;       // the "id" attribute, entities resolved; empty when absent
  std::string version;  // the "version" attribute; empty when absent (an old server)
  std::string header;   // the start tag itself, with anything before it (declaration, comments)
  std::string rest;     // what followed the start tag in the same text (features, stanzas)
};

// Looks for the complete "<stream:stream ...>" start tag (any prefix) at the start of received,
// after an optional XML declaration, processing instructions, comments and white space.
// Returns nothing while the tag is incomplete. Throws TransportError (Error) when the text
// cannot be the opening of a stream.
std::optional<StreamOpening> FindStreamHeader(std::string_view received);

// The client's opening, without XML declaration. Without versioned, no version attribute, as
// old servers expect; with it version='1.0', which asks the server for its stream features.
// server is trimmed of surrounding white space and control characters and escaped.
std::string BuildStreamHeader(std::string_view server, bool versioned = false);

}  // namespace stanzer::net
