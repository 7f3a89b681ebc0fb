/*
 * Splits a UTF-16 XML stream into top-level units without building a tree: Append adds text, and
 * each Next call runs a per-character state machine from scan_ until a top-level element closes,
 * returning it as a view into the buffer with cut offsets that follow its inner tags. Comments,
 * instructions and text between stanzas are consumed but not returned. Sizes are measured in UTF-8
 * bytes, as units plus extraBytes_, against the depth, attribute-value and stanza limits in
 * limits_. Every error goes through Fail, which ends the stream for each later call until Clear.
 */
#include "StreamReader.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kapi/Utf.h"

namespace stanzer {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsNameStart(char16_t c) {
  // Any unit from 0x80 up is accepted, so non-ASCII names pass without a check against XML's name
  // tables.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameChar(char16_t c) {
  // Defined by what ends a name rather than by what may be in one: digits, '-', '.' and any other
  // unit pass.
  return !IsBlank(c) && c != u'<' && c != u'>' && c != u'/' && c != u'=' && c != u'\'' && c != u'"';
}

// What an ASCII character means to the runs passed over in one go.
enum CharClass : std::uint8_t {
  kPlainName = 1,       // printable, no delimiter
  kEndsText = 2,        // '<' or a character XML forbids
  kEndsApostrophe = 4,  // ... or the quote of a value in apostrophes
  kEndsQuote = 8,       // ... or the quote of a value in quotation marks
};

// Built at compile time: '<' and the control characters other than tab, line feed and carriage
// return stop every run, each quote stops only the values it delimits, and '>' stops nothing, so
// text such as "a > b" is passed over whole.
constexpr std::array<std::uint8_t, 0x80> kCharClasses = [] {
  std::array<std::uint8_t, 0x80> classes{};
  for (char16_t c = 0; c < 0x80; ++c) {
    std::uint8_t k = 0;
    if (c > 0x20 && c != u'<' && c != u'>' && c != u'/' && c != u'=' && c != u'\'' && c != u'"') k |= kPlainName;
    if (c == u'<' || (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'))
      k |= kEndsText | kEndsApostrophe | kEndsQuote;
    if (c == u'\'') k |= kEndsApostrophe;
    if (c == u'"') k |= kEndsQuote;
    classes[c] = k;
  }
  return classes;
}();

bool IsPlainNameChar(char16_t c) { return c < 0x80 && (kCharClasses[c] & kPlainName); }

// Characters that may not appear in XML at all, not even as references' results.
bool IsForbidden(char16_t c) {
  return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// The bytes a UTF-16 unit takes in UTF-8 beyond one; a surrogate pair takes four in all.
std::int64_t ExtraUtf8(char16_t c) {
  // 'é' (U+00E9) adds 1 for two bytes and '€' (U+20AC) adds 2 for three; each half of a surrogate
  // pair adds 1, so the pair's two units plus two make four.
  if (c < 0x80) return 0;
  if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 1;
  return 2;
}

std::string Hex(char16_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "U+";
  // Four hex digits from the highest nibble down: 0x1B gives "U+001B".
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
  return out;
}

std::string Quoted(std::u16string_view name) {
  // Enough of a name to recognise it; the server chose its length.
  constexpr std::size_t kShown = 64;
  // Cut at 64 units with "..." appended, so an error message stays bounded however long the
  // server's name is.
  return kapi::Utf16ToUtf8(name.substr(0, kShown)) + (name.size() > kShown ? "..." : "");
}

constexpr std::u16string_view kCommentOpening = u"--";
constexpr std::u16string_view kCDataOpening = u"[CDATA[";
// The attribute names of one tag are compared one by one until there are this many.
constexpr std::size_t kFewAttributes = 8;

}  // namespace

void StreamReader::Append(std::u16string_view text) {
  // After the stream has ended, incoming text is dropped and the buffer freed instead of growing.
  if (ended_ != Result::NeedMore) {
    Release();
    return;
  }
  // Dropping the consumed prefix first keeps the buffer to the unfinished unit plus new text;
  // views that Next returned earlier stop being valid here.
  DropTaken();
  buffer_.append(text);
}

void StreamReader::DropTaken() {
  if (unitStart_ == 0) return;
  // Every saved position (open_, cuts_, tagName_, markBegin_, valueBegin_) is an offset from
  // unitStart_, so only scan_ has to shift when the prefix goes.
  buffer_.erase(0, unitStart_);
  scan_ -= unitStart_;
  unitStart_ = 0;
  // One large stanza must not keep its memory for the rest of the session.
  constexpr std::size_t kKeep = 1 << 20;
  // Shrinks only above 1M units of capacity with under a quarter in use: a 4M-unit buffer holding
  // 100 units is replaced by a copy, and an empty one by a fresh string.
  if (buffer_.capacity() > kKeep && buffer_.size() < buffer_.capacity() / 4) {
    if (buffer_.empty())
      std::u16string().swap(buffer_);
    else
      std::u16string(buffer_).swap(buffer_);
  }
}

void StreamReader::Clear() {
  // Puts the reader back to its starting state for a new stream, also after a failure, since
  // ended_ is reset here and nowhere else.
  Release();
  extraBytes_ = 0;
  state_ = State::Content;
  ended_ = Result::NeedMore;
  tagName_ = {};
  bang_.clear();
  problem_.clear();
  ++generation_;
}

void StreamReader::Release() {
  // Swapping with a fresh string frees the capacity too, where clear would keep it; the parse
  // state and ended_ are left as they are.
  std::u16string().swap(buffer_);
  unitStart_ = scan_ = 0;
  open_.clear();
  attributeNames_.clear();
  manyAttributeNames_.clear();
  cuts_.clear();
  stanzaCuts_.clear();
}

StreamReader::Result StreamReader::Fail(Result kind, std::string problem) {
  // Records the problem and ends the stream, so every later Next returns the same kind and Append
  // drops input; callers return its result directly.
  problem_ = std::move(problem);
  ended_ = kind;
  return kind;
}

std::u16string_view StreamReader::View(Span span) const {
  // Spans are offsets from the start of the current unit, so they still hold after DropTaken.
  return std::u16string_view(buffer_).substr(unitStart_ + span.first, span.second);
}

std::u16string_view StreamReader::Mark() const {
  // From markBegin_ up to, but not including, the unit being scanned: the name read so far.
  const std::size_t begin = unitStart_ + markBegin_;
  return std::u16string_view(buffer_).substr(begin, scan_ - begin);
}

bool StreamReader::AddAttributeName() {
  const std::u16string_view name = Mark();
  // Up to eight names are compared linearly against spans in the buffer; the ninth fills a hash
  // set from those eight, and every later name goes only into the set. False means the tag already
  // has this name.
  if (attributeNames_.size() < kFewAttributes) {
    for (const auto& [begin, length] : attributeNames_)
      if (std::u16string_view(buffer_).substr(unitStart_ + begin, length) == name) return false;
    attributeNames_.emplace_back(markBegin_, name.size());
    return true;
  }
  if (manyAttributeNames_.empty())
    for (const auto& [begin, length] : attributeNames_)
      manyAttributeNames_.emplace(buffer_, unitStart_ + begin, length);
  return manyAttributeNames_.emplace(name).second;
}

StreamReader::Result StreamReader::OpenElement() {
  // The check comes before the push, so with a limit of 100 at most 100 elements are open at once.
  if (static_cast<std::int64_t>(open_.size()) >= limits_.maxStanzaDepth)
    return Fail(Result::PolicyViolation,
                "a stanza nests elements deeper than " + std::to_string(limits_.maxStanzaDepth) + " levels");
  open_.push_back(tagName_);
  state_ = State::Content;
  return Result::NeedMore;
}

StreamReader::Result StreamReader::CloseElement(std::u16string_view name, bool& complete) {
  if (open_.empty()) {
    // At the outermost level the only end tag accepted is the stream's own, which is reported as
    // Closed through Fail and so also ends reading.
    if (name == u"stream:stream") return Fail(Result::Closed, "closed by the server");
    return Fail(Result::NotWellFormed, "an end tag </" + Quoted(name) + "> closes no element");
  }
  if (View(open_.back()) != name)
    return Fail(Result::NotWellFormed,
                "the end tag </" + Quoted(name) + "> does not close <" + Quoted(View(open_.back())) + ">");
  open_.pop_back();
  state_ = State::Content;
  // Tells Next that the stanza's outermost element has closed.
  complete = open_.empty();
  return Result::NeedMore;
}

void StreamReader::NoteCut() {
  // at is the offset just past this '>' within the unit; it is kept only when at least
  // pieceLength_ units follow the last cut, so with pieceLength_ 1000 and tags ending at 300,
  // 1200, 2100 and 2300, only 1200 and 2300 are kept.
  const std::size_t at = scan_ + 1 - unitStart_;
  if (at - (cuts_.empty() ? 0 : cuts_.back()) >= pieceLength_) cuts_.push_back(at);
}

StreamReader::Result StreamReader::Next(std::u16string_view& stanza) {
  // Cuts of the previous stanza are dropped, so they last only until the next call.
  stanzaCuts_.clear();
  if (ended_ != Result::NeedMore) {
    // Nothing more is read from this stream, so nothing of it need be kept.
    Release();
    return ended_;
  }
  const std::size_t n = buffer_.size();
  for (; scan_ < n; ++scan_) {
    // Runs of plain characters in text and attribute values are passed over in one go.
    if (state_ == State::Content) {
      // SkipPlain stops at the first unit that needs the state machine and has already counted the
      // UTF-8 bytes of the units it passed.
      scan_ = SkipPlain(scan_, kEndsText);
      // Text between stanzas (white space as a keep-alive) is not kept.
      if (open_.empty()) unitStart_ = scan_;
      if (scan_ == n) break;
    } else if (state_ == State::Value) {
      scan_ = SkipPlain(scan_, quote_ == u'\'' ? kEndsApostrophe : kEndsQuote);
      if (scan_ == n) break;
    } else if (state_ == State::StartName || state_ == State::AttributeName || state_ == State::EndName) {
      while (scan_ < n && IsPlainNameChar(buffer_[scan_])) ++scan_;
      if (scan_ == n) break;
    }
    const char16_t c = buffer_[scan_];
    // Each stopping unit is checked here, since names let non-ASCII through, and its UTF-8 bytes
    // are counted once.
    if (IsForbidden(c)) return Fail(Result::NotWellFormed, "the character " + Hex(c) + " is not allowed in XML");
    extraBytes_ += ExtraUtf8(c);
    bool complete = false;   // a top-level element ends with this character
    bool unitEnded = false;  // a top-level comment or instruction ends with it
    switch (state_) {
      case State::Content:
        // Only a '<' stops the run of text.
        if (open_.empty()) {
          // A top-level '<' starts a new unit, and its byte count restarts from this character.
          unitStart_ = scan_;
          extraBytes_ = 0;
        }
        state_ = State::TagOpen;
        break;
      case State::TagOpen:
        // Stored as an offset within the unit, like every other position, so it survives
        // DropTaken.
        markBegin_ = scan_ - unitStart_;
        if (c == u'/') {
          // For an end tag the name starts after the '/'.
          markBegin_ += 1;
          state_ = State::EndName;
        } else if (c == u'?') {
          closerSeen_ = 0;
          state_ = State::Instruction;
        } else if (c == u'!') {
          bang_.clear();
          state_ = State::Bang;
        } else if (IsNameStart(c)) {
          // Duplicate detection starts over with each start tag.
          attributeNames_.clear();
          manyAttributeNames_.clear();
          state_ = State::StartName;
        } else {
          return Fail(Result::NotWellFormed, "a '<' starts no tag");
        }
        break;
      case State::Bang:
        // Collects the characters after "<!" until they spell "--" or "[CDATA["; any other start,
        // such as "<!D", fails as soon as it can match neither.
        bang_.push_back(c);
        if (bang_ == kCommentOpening) {
          closerSeen_ = 0;
          state_ = State::Comment;
        } else if (bang_ == kCDataOpening) {
          closerSeen_ = 0;
          state_ = State::CData;
        } else if (!kCommentOpening.starts_with(bang_) && !kCDataOpening.starts_with(bang_)) {
          return Fail(Result::NotWellFormed, "a declaration is not allowed inside the stream");
        }
        break;
      case State::Comment:
      case State::CData: {
        // closerSeen_ counts the run of '-' or ']' just before; a '>' after two or more ends the
        // section, so "-->" and "]]>" close it while "->" does not.
        const char16_t bracket = state_ == State::Comment ? u'-' : u']';
        if (c == bracket) {
          ++closerSeen_;
        } else if (c == u'>' && closerSeen_ >= 2) {
          state_ = State::Content;
          unitEnded = open_.empty();
        } else {
          closerSeen_ = 0;
        }
        break;
      }
      case State::Instruction:
        if (c == u'>' && closerSeen_ == 1) {
          state_ = State::Content;
          unitEnded = open_.empty();
        } else {
          // Only a '?' directly before the '>' closes the instruction.
          closerSeen_ = c == u'?' ? 1 : 0;
        }
        break;
      case State::StartName:
        if (IsNameChar(c)) break;
        // The name ends at the first unit that cannot be in one; what follows must be blank, '>'
        // or '/'.
        tagName_ = {markBegin_, Mark().size()};
        if (IsBlank(c)) {
          state_ = State::InTag;
        } else if (c == u'>') {
          if (const auto r = OpenElement(); r != Result::NeedMore) return r;
        } else if (c == u'/') {
          state_ = State::EmptyClose;
        } else {
          return Fail(Result::NotWellFormed, "the tag <" + Quoted(View(tagName_)) + "> is malformed");
        }
        break;
      case State::InTag:
      case State::AfterValue:
        if (IsBlank(c)) {
          state_ = State::InTag;
        } else if (c == u'>') {
          if (const auto r = OpenElement(); r != Result::NeedMore) return r;
        } else if (c == u'/') {
          state_ = State::EmptyClose;
        } else if (state_ == State::InTag && IsNameStart(c)) {
          markBegin_ = scan_ - unitStart_;
          state_ = State::AttributeName;
        } else {
          return Fail(Result::NotWellFormed, "the tag <" + Quoted(View(tagName_)) + "> is malformed");
        }
        break;
      case State::AttributeName:
        if (IsNameChar(c)) break;
        if (!IsBlank(c) && c != u'=')
          return Fail(Result::NotWellFormed, "the tag <" + Quoted(View(tagName_)) + "> is malformed");
        if (!AddAttributeName())
          return Fail(Result::NotWellFormed,
                      "the attribute " + Quoted(Mark()) + " appears twice in <" + Quoted(View(tagName_)) + ">");
        state_ = c == u'=' ? State::BeforeValue : State::AfterAttributeName;
        break;
      case State::AfterAttributeName:
        if (c == u'=')
          state_ = State::BeforeValue;
        else if (!IsBlank(c))
          return Fail(Result::NotWellFormed, "an attribute of <" + Quoted(View(tagName_)) + "> has no value");
        break;
      case State::BeforeValue:
        if (c == u'"' || c == u'\'') {
          quote_ = c;
          // The value's start and the byte count so far are saved, so that ValueTooLong measures
          // the value alone.
          valueBegin_ = scan_ + 1 - unitStart_;
          valueExtraBytes_ = extraBytes_;
          state_ = State::Value;
        } else if (!IsBlank(c)) {
          return Fail(Result::NotWellFormed, "an attribute value of <" + Quoted(View(tagName_)) + "> is not quoted");
        }
        break;
      case State::Value:
        // Only the closing quote or a '<' stops the run of the value.
        if (c == u'<')
          return Fail(Result::NotWellFormed, "an attribute value of <" + Quoted(View(tagName_)) + "> holds a '<'");
        // Reached only at the closing quote, since SkipPlain stops nowhere else in a value once
        // '<' and forbidden units are refused, so the whole value's length is checked here.
        if (ValueTooLong()) return ValueTooLongFailure();
        state_ = State::AfterValue;
        break;
      case State::EmptyClose:
        if (c != u'>') return Fail(Result::NotWellFormed, "the tag <" + Quoted(View(tagName_)) + "> is malformed");
        // An empty element counts against the depth limit as if it were opened, though nothing is
        // pushed.
        if (static_cast<std::int64_t>(open_.size()) >= limits_.maxStanzaDepth)
          return Fail(Result::PolicyViolation,
                      "a stanza nests elements deeper than " + std::to_string(limits_.maxStanzaDepth) + " levels");
        state_ = State::Content;
        complete = open_.empty();
        break;
      case State::EndName:
        if (IsNameChar(c)) break;
        if (Mark().empty()) return Fail(Result::NotWellFormed, "an end tag has no name");
        if (c == u'>') {
          if (const auto r = CloseElement(Mark(), complete); r != Result::NeedMore) return r;
        } else if (IsBlank(c)) {
          // Before blanks the name is saved, since Mark would take them in at the closing '>'.
          tagName_ = {markBegin_, Mark().size()};
          state_ = State::EndTail;
        } else {
          return Fail(Result::NotWellFormed, "an end tag is malformed");
        }
        break;
      case State::EndTail:
        if (c == u'>') {
          if (const auto r = CloseElement(View(tagName_), complete); r != Result::NeedMore) return r;
        } else if (!IsBlank(c)) {
          return Fail(Result::NotWellFormed, "an end tag is malformed");
        }
        break;
    }
    // Something that ends with this '>' (a '>' of text or of a value is passed over above).
    if (c == u'>' && state_ == State::Content && !open_.empty()) NoteCut();
    if (complete || unitEnded) {
      // The unit includes its closing '>', so scan_ moves past it before the size check.
      ++scan_;
      if (UnitTooLarge()) return UnitTooLargeFailure();
      const std::size_t begin = std::exchange(unitStart_, scan_);
      extraBytes_ = 0;
      if (complete) {
        // The view points into buffer_ and lasts only until the next Append or Clear; the cuts go
        // with it, as offsets from its start.
        stanza = std::u16string_view(buffer_).substr(begin, scan_ - begin);
        stanzaCuts_.swap(cuts_);
        return Result::Stanza;
      }
      --scan_;  // the loop steps on
    }
  }
  // Sizes are checked where an element ends and where the text read so far ends, so nothing
  // held grows past them between two reads.
  if (!(state_ == State::Content && open_.empty()) && UnitTooLarge()) return UnitTooLargeFailure();
  if (state_ == State::Value && ValueTooLong()) return ValueTooLongFailure();
  return Result::NeedMore;
}

// Returns the first unit from p that the stops mask, U+FFFE, U+FFFF or the end halts at; the
// stopping unit itself is left for Next to count.
std::size_t StreamReader::SkipPlain(std::size_t p, std::uint8_t stops) {
  const std::size_t n = buffer_.size();
  const char16_t* text = buffer_.data();
  std::int64_t extra = 0;
  // One unit as the class table says; false where the run ends.
  const auto step = [&](char16_t c) {
    // An ASCII unit is decided by the table; from 0x80 up only U+FFFE and U+FFFF stop, and the
    // rest add their extra UTF-8 bytes.
    if (c < 0x80) return (kCharClasses[c] & stops) == 0;
    if (c >= 0xFFFE) return false;
    extra += ExtraUtf8(c);
    return true;
  };
  // Between the tags of a stanza there is mostly no text at all.
  if (p < n) {
    if (!step(text[p])) return p;
    ++p;
  }
#if defined(__SSE2__)
  // Eight units at a time while they are printable ASCII other than '<' and the value's quote;
  // a stretch with anything else is taken unit by unit from there.
  const char16_t quote = (stops & kEndsApostrophe) ? u'\'' : (stops & kEndsQuote) ? u'"' : u'<';
  const __m128i angle = _mm_set1_epi16(static_cast<short>(u'<'));
  const __m128i quotes = _mm_set1_epi16(static_cast<short>(quote));
  // A unit ANDed with 0xFFE0 is zero below 0x20, so control characters, tab and line breaks among
  // them, are flagged for the table to judge; 0xFF80 flags every non-ASCII unit the same way.
  const __m128i controlBits = _mm_set1_epi16(static_cast<short>(0xFFE0));
  const __m128i nonAsciiBits = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (p + 8 <= n) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, angle), _mm_cmpeq_epi16(units, quotes)),
                                      _mm_cmpeq_epi16(_mm_and_si128(units, controlBits), zero));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, nonAsciiBits), zero);
    // Each 16-bit lane gives two mask bits, so attention is zero only when all eight are plain
    // ASCII, which adds no bytes, and ctz/2 is the first flagged lane.
    const unsigned attention =
        static_cast<unsigned>(_mm_movemask_epi8(stop)) | (~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFFFFu);
    if (attention == 0) {
      p += 8;
      continue;
    }
    const std::size_t end = p + 8;
    // From the first flagged lane to the end of these eight the table decides unit by unit, then
    // whole blocks resume.
    for (p += static_cast<std::size_t>(__builtin_ctz(attention) / 2); p < end; ++p)
      if (!step(text[p])) {
        extraBytes_ += extra;
        return p;
      }
  }
#endif
  // Handles a tail of fewer than eight units, or the whole run without SSE2.
  for (; p < n && step(text[p]); ++p) {
  }
  extraBytes_ += extra;
  return p;
}

bool StreamReader::UnitTooLarge() const {
  // 5242880 units of 'é' make exactly 10485760 bytes and pass the default limit; one unit more
  // fails.
  return static_cast<std::int64_t>(scan_ - unitStart_) + extraBytes_ > limits_.maxStanzaSize;
}

StreamReader::Result StreamReader::UnitTooLargeFailure() {
  return Fail(Result::PolicyViolation, "a stanza is larger than " + std::to_string(limits_.maxStanzaSize) + " bytes");
}

bool StreamReader::ValueTooLong() const {
  // Units from just after the opening quote up to scan_, plus the value's own extra bytes: 40000
  // units of 'é' are 80000 bytes, over the default 65536.
  const auto length = static_cast<std::int64_t>(scan_ - unitStart_ - valueBegin_);
  return length + (extraBytes_ - valueExtraBytes_) > limits_.maxAttributeSize;
}

StreamReader::Result StreamReader::ValueTooLongFailure() {
  return Fail(Result::PolicyViolation,
              "an attribute value is longer than " + std::to_string(limits_.maxAttributeSize) + " bytes");
}

}  // namespace stanzer
