// Cuts the server's text into top-level elements as it arrives, in reads of any size, and judges
// it as XML on the way. The connection parses only complete elements, so no text can leave it
// inside an element that never closes, and nothing it holds grows past the connection's limits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "StreamLimits.h"

namespace stanzer {

class StreamReader {
 public:
  enum class Result {
    NeedMore,         // all text so far is taken; an element may still be open
    Stanza,           // a complete top-level element
    Closed,           // the server's closing tag
    NotWellFormed,    // the text is not XML
    PolicyViolation,  // the text passed one of the limits
  };

  // A large stanza is parsed in pieces of about this many characters (see Cuts).
  static constexpr std::size_t kPieceLength = std::size_t{32} * 1024;

  // The limits are read as the text is scanned, so a change applies at once.
  explicit StreamReader(const StreamLimits& limits, std::size_t pieceLength = kPieceLength)
      : limits_(limits), pieceLength_(pieceLength) {}

  void Append(std::u16string_view text);
  // The next complete element, the end of the stream or the fault that ends it. The text of a
  // stanza is a view into the text held, valid until the next Append or Clear, so the stanzas
  // of one read lie in one stretch of it, in order. Once the stream has ended, every call
  // returns that end again.
  Result Next(std::u16string_view& stanza);
  // Where the stanza Next returned last may be cut into pieces that each hold whole tags: the
  // offsets into it just after a tag, comment, CDATA section or instruction that ends inside it,
  // at least the piece length apart. A stanza shorter than that has none.
  const std::vector<std::size_t>& Cuts() const { return stanzaCuts_; }
  // What was wrong, after NotWellFormed or PolicyViolation.
  const std::string& Problem() const { return problem_; }
  // Forgets everything: the next text starts a new stream.
  void Clear();
  // Counts the calls of Clear, so that a caller can tell that a stream it was reading is gone.
  std::uint64_t Generation() const { return generation_; }
  // Characters held for the element not yet complete.
  std::size_t Held() const { return buffer_.size() - unitStart_; }
  // Lets go of the text of the stanzas already returned, which Append would otherwise keep
  // until the next read: a caller that has copied a large stanza frees its text before parsing
  // it. The views Next returned are no longer valid.
  void DropTaken();

 private:
  enum class State : std::uint8_t {
    Content,
    TagOpen,      // after '<'
    Bang,         // after "<!"
    Comment,      // inside "<!--"
    CData,        // inside "<![CDATA["
    Instruction,  // inside "<?"
    StartName,
    InTag,
    AttributeName,
    AfterAttributeName,
    BeforeValue,
    Value,
    AfterValue,
    EmptyClose,  // after '/' in a start tag
    EndName,
    EndTail,
  };

  Result Fail(Result kind, std::string problem);
  void Release();
  // Passes over characters that need no attention: all but those of the classes in stops.
  std::size_t SkipPlain(std::size_t from, std::uint8_t stops);
  bool UnitTooLarge() const;
  Result UnitTooLargeFailure();
  bool ValueTooLong() const;
  Result ValueTooLongFailure();
  std::u16string_view Mark() const;
  std::u16string_view View(std::pair<std::size_t, std::size_t> span) const;
  bool AddAttributeName();
  // An element that opened or closed; true when it completes the top-level element.
  Result OpenElement();
  Result CloseElement(std::u16string_view name, bool& complete);
  void NoteCut();

  const StreamLimits& limits_;
  const std::size_t pieceLength_;
  std::vector<std::size_t> cuts_;        // of the current top-level element, relative to unitStart_
  std::vector<std::size_t> stanzaCuts_;  // of the stanza returned last
  std::u16string buffer_;
  std::size_t unitStart_ = 0;    // where the current top-level element (or comment) begins
  std::size_t scan_ = 0;         // the next character to look at
  std::int64_t extraBytes_ = 0;  // of the current top-level element: its UTF-8 size beyond one byte a unit
  State state_ = State::Content;
  Result ended_ = Result::NeedMore;
  std::size_t markBegin_ = 0;         // relative to unitStart_: the name being read
  std::size_t valueBegin_ = 0;        // relative to unitStart_: the attribute value being read
  std::int64_t valueExtraBytes_ = 0;  // extraBytes_ where that value began
  char16_t quote_ = 0;
  int closerSeen_ = 0;   // characters of the end of a comment, CDATA section or instruction seen
  std::u16string bang_;  // what follows "<!" until it says what it opens
  // Names as stretches of the element's text, which is held until the element is complete.
  using Span = std::pair<std::size_t, std::size_t>;  // begin relative to unitStart_, length
  Span tagName_;
  std::vector<Span> open_;                                           // names of the open elements, outermost first
  std::vector<std::pair<std::size_t, std::size_t>> attributeNames_;  // of the tag being read
  std::unordered_set<std::u16string> manyAttributeNames_;            // the same, once there are many
  std::string problem_;
  std::uint64_t generation_ = 0;
};

}  // namespace stanzer
