/*
 * Finds the first complete top-level element in text received so far, along with whatever follows
 * it. It skips leading whitespace and comments, then counts depth through the tags until that
 * depth returns to zero. It returns nothing while the element is still incomplete, and throws when
 * text or an end tag stands first. It also checks a features element for a STARTTLS offer.
 */
#include "FirstElement.h"

#include "TransportError.h"

namespace stanzer::net {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the tag opening at from (just past '>'), quotes respected; npos when incomplete.
std::size_t TagEnd(std::string_view text, std::size_t from) {
  char quote = 0;
  // The scan starts past the '<', and quotes are tracked so that a '>' inside an attribute value
  // does not end the tag.
  for (std::size_t i = from + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::string_view TagName(std::string_view tag) {
  // An end tag skips its '/', so "</stream>" yields "stream".
  std::size_t start = tag[1] == '/' ? 2 : 1;
  std::size_t end = start;
  while (end < tag.size() && !IsSpace(tag[end]) && tag[end] != '/' && tag[end] != '>') ++end;
  return tag.substr(start, end - start);
}

}  // namespace

std::optional<SplitElement> TakeFirstElement(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsSpace(text[start])) ++start;
  if (start == text.size()) return std::nullopt;
  if (text[start] != '<')
    throw TransportError(TransportFailure::Error, "the server sent text where an element belongs");
  int depth = 0;
  std::string name;
  std::size_t at = start;
  while (at < text.size()) {
    if (text[at] != '<') {
      at = text.find('<', at);
      if (at == std::string_view::npos) return std::nullopt;
      continue;
    }
    // A comment is skipped whole, and one without its closing "-->" means more text is needed.
    if (text.substr(at, 4) == "<!--") {
      const auto end = text.find("-->", at + 4);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 3;
      continue;
    }
    const std::size_t end = TagEnd(text, at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(at, end - at);
    if (name.empty()) name = std::string(TagName(tag));
    // For "<a><b/></a>" the depth goes to 1, stays at 1 for the empty <b/>, and drops to 0 at
    // </a>.
    if (tag[1] == '/')
      --depth;
    else if (tag[tag.size() - 2] != '/' && tag[1] != '?' && tag[1] != '!')
      ++depth;
    at = end;
    // A self-closing first element such as <x/> leaves the depth at 0, so it completes at once.
    if (depth <= 0) {
      if (name.empty() || name[0] == '/')
        throw TransportError(TransportFailure::Error, "the server sent an end tag where an element belongs");
      return SplitElement{std::move(name), std::string(text.substr(start, at - start)), std::string(text.substr(at))};
    }
  }
  return std::nullopt;
}

bool OffersStartTls(std::string_view features) {
  const auto at = features.find("<starttls");
  // The namespace is only searched for after the starttls tag's position.
  return at != std::string_view::npos && features.find("urn:ietf:params:xml:ns:xmpp-tls", at) != std::string_view::npos;
}

}  // namespace stanzer::net
