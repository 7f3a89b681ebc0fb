// Splitting the first complete top-level element off received stream text, for the few
// elements the reader itself waits for before the stream is handed over (features, STARTTLS).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stanzer::net {

struct SplitElement {
  std::string name;     // the qualified name, as written ("stream:features")
  std::string element;  // the element's text
  std::string rest;     // what follows it
};

// Nothing while the first element is incomplete. White space before it is skipped. Throws
// TransportError (Error) when the text does not start with an element.
std::optional<SplitElement> TakeFirstElement(std::string_view text);

// True when features (a stream:features element) offers STARTTLS.
bool OffersStartTls(std::string_view features);

}  // namespace stanzer::net
