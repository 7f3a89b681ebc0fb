#include "StreamReader.h"

#include "kapi/Utf.h"

namespace stanzer {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameChar(char16_t c) {
  return !IsBlank(c) && c != u'<' && c != u'>' && c != u'/' && c != u'=' && c != u'\'' && c != u'"';
}

// Characters that may not appear in XML at all, not even as references' results.
bool IsForbidden(char16_t c) {
  return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// The size of a UTF-16 unit in UTF-8; a surrogate pair counts four.
int Utf8Size(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 2;
  return 3;
}

std::string Hex(char16_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
  return out;
}

std::string Quoted(std::u16string_view name) {
  // Enough of a name to recognise it; the server chose its length.
  constexpr std::size_t kShown = 64;
  return kapi::Utf16ToUtf8(name.substr(0, kShown)) + (name.size() > kShown ? "..." : "");
}

constexpr std::u16string_view kCommentOpening = u"--";
constexpr std::u16string_view kCDataOpening = u"[CDATA[";
// The attribute names of one tag are compared one by one until there are this many.
constexpr std::size_t kFewAttributes = 8;

}  // namespace

void StreamReader::Append(std::u16string_view text) {
  if (ended_ != Result::NeedMore) return;
  if (unitStart_ > 0) {
    buffer_.erase(0, unitStart_);
    scan_ -= unitStart_;
    unitStart_ = 0;
    // One large stanza must not keep its memory for the rest of the session.
    constexpr std::size_t kKeep = 1 << 20;
    if (buffer_.empty() && buffer_.capacity() > kKeep) std::u16string().swap(buffer_);
  }
  buffer_.append(text);
}

void StreamReader::Clear() {
  std::u16string().swap(buffer_);
  unitStart_ = scan_ = 0;
  unitBytes_ = 0;
  state_ = State::Content;
  ended_ = Result::NeedMore;
  open_.clear();
  attributeNames_.clear();
  manyAttributeNames_.clear();
  tagName_.clear();
  bang_.clear();
  problem_.clear();
}

StreamReader::Result StreamReader::Fail(Result kind, std::string problem) {
  problem_ = std::move(problem);
  ended_ = kind;
  // Nothing more is read from this stream, so nothing of it need be kept.
  std::u16string().swap(buffer_);
  unitStart_ = scan_ = 0;
  open_.clear();
  manyAttributeNames_.clear();
  return kind;
}

std::u16string_view StreamReader::Mark() const {
  const std::size_t begin = unitStart_ + markBegin_;
  return std::u16string_view(buffer_).substr(begin, scan_ - begin);
}

bool StreamReader::AddAttributeName() {
  const std::u16string_view name = Mark();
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
  if (static_cast<std::int64_t>(open_.size()) >= limits_.maxStanzaDepth)
    return Fail(Result::PolicyViolation,
                "a stanza nests elements deeper than " + std::to_string(limits_.maxStanzaDepth) + " levels");
  open_.push_back(std::move(tagName_));
  tagName_.clear();
  state_ = State::Content;
  return Result::NeedMore;
}

StreamReader::Result StreamReader::CloseElement(std::u16string_view name, bool& complete) {
  if (open_.empty()) {
    if (name == u"stream:stream") {
      ended_ = Result::Closed;
      return Result::Closed;
    }
    return Fail(Result::NotWellFormed, "an end tag </" + Quoted(name) + "> closes no element");
  }
  if (open_.back() != name)
    return Fail(Result::NotWellFormed,
                "the end tag </" + Quoted(name) + "> does not close <" + Quoted(open_.back()) + ">");
  open_.pop_back();
  state_ = State::Content;
  complete = open_.empty();
  return Result::NeedMore;
}

StreamReader::Result StreamReader::Next(std::u16string_view& stanza) {
  if (ended_ != Result::NeedMore) return ended_;
  const std::size_t n = buffer_.size();
  const std::int64_t maxUnit = limits_.maxStanzaSize;
  for (; scan_ < n; ++scan_) {
    const char16_t c = buffer_[scan_];
    if (IsForbidden(c)) return Fail(Result::NotWellFormed, "the character " + Hex(c) + " is not allowed in XML");
    bool complete = false;   // a top-level element ends with this character
    bool unitEnded = false;  // a top-level comment or instruction ends with it
    switch (state_) {
      case State::Content:
        if (c == u'<') {
          if (open_.empty()) {
            unitStart_ = scan_;
            unitBytes_ = 0;
          }
          state_ = State::TagOpen;
        } else if (open_.empty()) {
          // Text between stanzas (white space as a keep-alive) is not kept.
          unitStart_ = scan_ + 1;
          continue;
        }
        break;
      case State::TagOpen:
        markBegin_ = scan_ - unitStart_;
        if (c == u'/') {
          markBegin_ += 1;
          state_ = State::EndName;
        } else if (c == u'?') {
          closerSeen_ = 0;
          state_ = State::Instruction;
        } else if (c == u'!') {
          bang_.clear();
          state_ = State::Bang;
        } else if (IsNameStart(c)) {
          attributeNames_.clear();
          manyAttributeNames_.clear();
          state_ = State::StartName;
        } else {
          return Fail(Result::NotWellFormed, "a '<' starts no tag");
        }
        break;
      case State::Bang:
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
          closerSeen_ = c == u'?' ? 1 : 0;
        }
        break;
      case State::StartName:
        if (IsNameChar(c)) break;
        tagName_.assign(Mark());
        if (IsBlank(c)) {
          state_ = State::InTag;
        } else if (c == u'>') {
          if (const auto r = OpenElement(); r != Result::NeedMore) return r;
        } else if (c == u'/') {
          state_ = State::EmptyClose;
        } else {
          return Fail(Result::NotWellFormed, "the tag <" + Quoted(tagName_) + "> is malformed");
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
          return Fail(Result::NotWellFormed, "the tag <" + Quoted(tagName_) + "> is malformed");
        }
        break;
      case State::AttributeName:
        if (IsNameChar(c)) break;
        if (!IsBlank(c) && c != u'=')
          return Fail(Result::NotWellFormed, "the tag <" + Quoted(tagName_) + "> is malformed");
        if (!AddAttributeName())
          return Fail(Result::NotWellFormed,
                      "the attribute " + Quoted(Mark()) + " appears twice in <" + Quoted(tagName_) + ">");
        state_ = c == u'=' ? State::BeforeValue : State::AfterAttributeName;
        break;
      case State::AfterAttributeName:
        if (c == u'=')
          state_ = State::BeforeValue;
        else if (!IsBlank(c))
          return Fail(Result::NotWellFormed, "an attribute of <" + Quoted(tagName_) + "> has no value");
        break;
      case State::BeforeValue:
        if (c == u'"' || c == u'\'') {
          quote_ = c;
          valueBytes_ = 0;
          state_ = State::Value;
        } else if (!IsBlank(c)) {
          return Fail(Result::NotWellFormed, "an attribute value of <" + Quoted(tagName_) + "> is not quoted");
        }
        break;
      case State::Value:
        if (c == quote_) {
          state_ = State::AfterValue;
        } else if (c == u'<') {
          return Fail(Result::NotWellFormed, "an attribute value of <" + Quoted(tagName_) + "> holds a '<'");
        } else if ((valueBytes_ += Utf8Size(c)) > limits_.maxAttributeSize) {
          return Fail(Result::PolicyViolation,
                      "an attribute value is longer than " + std::to_string(limits_.maxAttributeSize) + " bytes");
        }
        break;
      case State::EmptyClose:
        if (c != u'>') return Fail(Result::NotWellFormed, "the tag <" + Quoted(tagName_) + "> is malformed");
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
          tagName_.assign(Mark());
          state_ = State::EndTail;
        } else {
          return Fail(Result::NotWellFormed, "an end tag is malformed");
        }
        break;
      case State::EndTail:
        if (c == u'>') {
          const std::u16string name = std::move(tagName_);
          tagName_.clear();
          if (const auto r = CloseElement(name, complete); r != Result::NeedMore) return r;
        } else if (!IsBlank(c)) {
          return Fail(Result::NotWellFormed, "an end tag is malformed");
        }
        break;
    }
    if ((unitBytes_ += Utf8Size(c)) > maxUnit)
      return Fail(Result::PolicyViolation, "a stanza is larger than " + std::to_string(maxUnit) + " bytes");
    if (complete) {
      ++scan_;
      stanza = std::u16string_view(buffer_).substr(unitStart_, scan_ - unitStart_);
      unitStart_ = scan_;
      unitBytes_ = 0;
      return Result::Stanza;
    }
    if (unitEnded) {
      unitStart_ = scan_ + 1;
      unitBytes_ = 0;
    }
  }
  return Result::NeedMore;
}

}  // namespace stanzer
