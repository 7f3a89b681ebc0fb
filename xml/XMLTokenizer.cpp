#include "XMLTokenizer.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kapi/FindUnit.h"
#include "kapi/Utf.h"

namespace kxml {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

// Ends a tag or attribute name.
bool EndsName(char16_t c) { return IsBlank(c) || c == u'>' || c == u'/' || c == u'<' || c == u'='; }

// Decodes the reference starting at raw[i] == '&'. Returns its length, or 0 when the text
// there is not a reference we know (it is then kept as written).
std::size_t DecodeReference(std::u16string_view raw, std::size_t i, std::u16string& out) {
  static constexpr struct {
    std::u16string_view text;
    char16_t ch;
  } kNamed[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
  const std::u16string_view rest = raw.substr(i);
  if (rest.size() > 2 && rest[1] == u'#') {
    std::size_t p = 2;
    const bool hex = p < rest.size() && (rest[p] == u'x');
    if (hex) ++p;
    const std::size_t digitsBegin = p;
    std::uint32_t value = 0;
    for (; p < rest.size() && p - digitsBegin < 8; ++p) {
      const char16_t c = rest[p];
      std::uint32_t digit;
      if (c >= u'0' && c <= u'9')
        digit = c - u'0';
      else if (hex && c >= u'a' && c <= u'f')
        digit = c - u'a' + 10;
      else if (hex && c >= u'A' && c <= u'F')
        digit = c - u'A' + 10;
      else
        break;
      value = value * (hex ? 16 : 10) + digit;
    }
    if (p == digitsBegin || p >= rest.size() || rest[p] != u';') return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    kapi::AppendUtf16(out, value);
    return p + 1;
  }
  for (const auto& named : kNamed) {
    if (rest.starts_with(named.text)) {
      out.push_back(named.ch);
      return named.text.size();
    }
  }
  return 0;
}

}  // namespace

bool DecodeXMLText(std::u16string_view raw, bool attributeValue, std::u16string& out) {
  const auto special = [attributeValue](std::u16string_view text, std::size_t from) {
    return attributeValue ? kapi::FindAnyOf<u'&', u'\t', u'\r', u'\n'>(text, from) : kapi::FindAnyOf<u'&'>(text, from);
  };
  std::size_t i = special(raw, 0);
  if (i == npos) return false;
  out.append(raw.data(), i);
  while (i < raw.size()) {
    // raw[i] is an ampersand or, in a value, a tab or line break; plain runs are copied whole.
    if (raw[i] != u'&') {
      out.push_back(u' ');
      ++i;
    } else if (const std::size_t used = DecodeReference(raw, i, out)) {
      i += used;
    } else {
      out.push_back(u'&');
      ++i;
    }
    std::size_t next = special(raw, i);
    if (next == npos) next = raw.size();
    out.append(raw.data() + i, next - i);
    i = next;
  }
  return true;
}

bool CodePointLess(std::u16string_view a, std::u16string_view b) {
  // UTF-16 unit order differs from code point order only between surrogates and U+E000..U+FFFF.
  const auto key = [](char16_t c) -> std::uint32_t {
    if (c >= 0xE000) return c - 0x800u;
    if (c >= 0xD800) return c + 0x2000u;
    return c;
  };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return key(a[i]) < key(b[i]);
  return a.size() < b.size();
}

namespace {

constexpr std::size_t kScanBlock = 64;

// Beyond this many attributes in a tag, sorting them by insertion would cost more than it saves.
constexpr std::size_t kInsertionSortLimit = 16;

// True when the block holds a NUL or a surrogate. Nearly all text has neither, so whole
// blocks of a fixed size are checked without branches, eight units at a time where SSE2 is
// there (the compiler's own vectors of this loop widened every unit to 32 bits).
bool NeedsCareAt(const char16_t* block) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i surrogateMask = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  __m128i found = zero;
  for (std::size_t i = 0; i < kScanBlock; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    found = _mm_or_si128(found, _mm_cmpeq_epi16(units, zero));
    found = _mm_or_si128(found, _mm_cmpeq_epi16(_mm_and_si128(units, surrogateMask), surrogate));
  }
  return _mm_movemask_epi8(found) != 0;
#else
  unsigned found = 0;
  for (std::size_t i = 0; i < kScanBlock; ++i) {
    const char16_t c = block[i];
    found |= static_cast<unsigned>(c == 0) | static_cast<unsigned>((c & 0xF800) == 0xD800);
  }
  return found != 0;
#endif
}

}  // namespace

XMLTokenizer::XMLTokenizer(std::u16string_view text) {
  // One pass finds the end (the first NUL) and any surrogate without its partner; blocks
  // without either are passed over whole.
  const std::size_t n = text.size();
  std::size_t end = 0;
  bool loneSurrogate = false;
  while (end < n) {
    const std::size_t blockEnd = std::min(n, end + kScanBlock);
    if (blockEnd - end == kScanBlock && !NeedsCareAt(text.data() + end)) {
      end = blockEnd;
      continue;
    }
    bool nul = false;
    for (; end < blockEnd; ++end) {  // a pair may end one unit past the block
      const char16_t c = text[end];
      if (c == 0) {
        nul = true;
        break;
      }
      if ((c & 0xF800) != 0xD800) continue;
      if (c <= 0xDBFF && end + 1 < n && (text[end + 1] & 0xFC00) == 0xDC00)
        ++end;
      else
        loneSurrogate = true;
    }
    if (nul) break;
  }
  text_ = text.substr(0, end);
  // The text is read as its UTF-8 form would be, where a lone surrogate becomes U+FFFD.
  if (loneSurrogate) {
    repaired_ = kapi::Utf8ToUtf16(kapi::Utf16ToUtf8(text_));
    text_ = repaired_;
  }
}

bool XMLTokenizer::Next() {
  attributes_.clear();
  name_ = {};
  content_ = {};
  if (pos_ >= text_.size()) return false;
  if (text_[pos_] != u'<') {
    ScanContent(kapi::FindAnyOf<u'<'>(text_, pos_));
    return true;
  }
  const std::u16string_view rest = text_.substr(pos_);
  if (rest.size() >= 2 && rest[1] == u'/') {
    ScanEndTag();
  } else if (rest.starts_with(u"<?")) {
    ScanInstruction();
  } else if (rest.starts_with(u"<!--")) {
    ScanComment();
  } else if (rest.starts_with(u"<![CDATA[")) {
    ScanCData();
  } else if (rest.starts_with(u"<!")) {
    ScanDocType();
  } else if (rest.size() >= 2 && IsNameStart(rest[1])) {
    ScanStartTag();
  } else {
    ScanContent(kapi::FindAnyOf<u'<'>(text_, pos_ + 1));  // a '<' that starts no markup is text
  }
  return true;
}

void XMLTokenizer::SkipBlanks(std::size_t& p) const {
  while (p < text_.size() && IsBlank(text_[p])) ++p;
}

std::size_t XMLTokenizer::FindFrom(std::size_t from, std::u16string_view what) const {
  return from > text_.size() ? npos : text_.find(what, from);
}

void XMLTokenizer::ScanContent(std::size_t end) {
  if (end == npos) end = text_.size();
  const std::u16string_view raw = text_.substr(pos_, end - pos_);
  kind_ = XMLPartKind::Content;
  contentBuffer_.clear();
  content_ = DecodeXMLText(raw, false, contentBuffer_) ? std::u16string_view(contentBuffer_) : raw;
  pos_ = end;
}

void XMLTokenizer::ScanStartTag() {
  const std::size_t n = text_.size();
  std::size_t p = pos_ + 1;
  const std::size_t nameBegin = p;
  while (p < n && !EndsName(text_[p])) ++p;
  name_ = text_.substr(nameBegin, p - nameBegin);
  kind_ = XMLPartKind::StartTag;
  pending_.clear();
  valueBuffer_.clear();
  for (;;) {
    SkipBlanks(p);
    if (p >= n || text_[p] == u'<') break;  // an unclosed tag ends where the next one starts
    if (text_[p] == u'>') {
      ++p;
      break;
    }
    if (text_[p] == u'/') {
      ++p;
      if (p < n && text_[p] == u'>') {
        kind_ = XMLPartKind::EmptyElementTag;
        ++p;
        break;
      }
      continue;
    }
    const std::size_t attrBegin = p;
    while (p < n && !EndsName(text_[p])) ++p;
    if (p == attrBegin) {  // a stray '=' with no name before it
      ++p;
      continue;
    }
    PendingAttribute attribute;
    attribute.name = text_.substr(attrBegin, p - attrBegin);
    std::size_t q = p;
    SkipBlanks(q);
    if (q < n && text_[q] == u'=') {
      p = q + 1;
      SkipBlanks(p);
      if (p < n && (text_[p] == u'"' || text_[p] == u'\'')) {
        const char16_t quote = text_[p++];
        std::size_t close = quote == u'"' ? kapi::FindAnyOf<u'"'>(text_, p) : kapi::FindAnyOf<u'\''>(text_, p);
        if (close == npos) close = n;
        attribute.raw = text_.substr(p, close - p);
        p = close < n ? close + 1 : n;
      } else {
        const std::size_t valueBegin = p;
        while (p < n && !IsBlank(text_[p]) && text_[p] != u'>' && text_[p] != u'<') ++p;
        attribute.raw = text_.substr(valueBegin, p - valueBegin);
      }
      attribute.decodedBegin = valueBuffer_.size();
      attribute.decoded = DecodeXMLText(attribute.raw, true, valueBuffer_);
      attribute.decodedLength = valueBuffer_.size() - attribute.decodedBegin;
    }
    pending_.push_back(attribute);
  }
  pos_ = p;
  // Views into the value buffer are made only now that it has stopped growing.
  attributes_.reserve(pending_.size());
  for (const PendingAttribute& a : pending_) {
    const std::u16string_view value =
        a.decoded ? std::u16string_view(valueBuffer_).substr(a.decodedBegin, a.decodedLength) : a.raw;
    attributes_.push_back({a.name, value});
  }
  const auto less = [](const XMLTokenAttribute& a, const XMLTokenAttribute& b) {
    return CodePointLess(a.name, b.name);
  };
  if (attributes_.size() > kInsertionSortLimit) {
    std::stable_sort(attributes_.begin(), attributes_.end(), less);
    return;
  }
  // A tag usually has a few attributes: a stable insertion sort, which unlike std::stable_sort
  // needs no scratch memory; attributes already in order cost one comparison each.
  for (std::size_t i = 1; i < attributes_.size(); ++i) {
    if (!less(attributes_[i], attributes_[i - 1])) continue;
    const XMLTokenAttribute moving = attributes_[i];
    std::size_t j = i;
    for (; j > 0 && less(moving, attributes_[j - 1]); --j) attributes_[j] = attributes_[j - 1];
    attributes_[j] = moving;
  }
}

void XMLTokenizer::ScanEndTag() {
  const std::size_t n = text_.size();
  std::size_t p = pos_ + 2;
  const std::size_t nameBegin = p;
  while (p < n && !EndsName(text_[p])) ++p;
  name_ = text_.substr(nameBegin, p - nameBegin);
  kind_ = XMLPartKind::EndTag;
  while (p < n && text_[p] != u'>' && text_[p] != u'<') ++p;
  if (p < n && text_[p] == u'>') ++p;
  pos_ = p;
}

void XMLTokenizer::ScanInstruction() {
  const std::size_t n = text_.size();
  std::size_t p = pos_ + 2;
  const std::size_t targetBegin = p;
  while (p < n && !IsBlank(text_[p]) && text_[p] != u'?' && text_[p] != u'>') ++p;
  name_ = text_.substr(targetBegin, p - targetBegin);
  kind_ = name_ == u"xml" ? XMLPartKind::XMLDeclaration : XMLPartKind::ProcessingInstruction;
  std::size_t close = FindFrom(p, u"?>");
  if (close == npos) close = n;
  content_ = text_.substr(p, close - p);
  pos_ = close < n ? close + 2 : n;
}

void XMLTokenizer::ScanComment() { ScanDelimited(XMLPartKind::Comment, 4, u"-->"); }

void XMLTokenizer::ScanCData() { ScanDelimited(XMLPartKind::CData, 9, u"]]>"); }

// A part whose content runs from after its opening (openLength characters) to closer, or to the
// end of the text when the closer is missing.
void XMLTokenizer::ScanDelimited(XMLPartKind kind, std::size_t openLength, std::u16string_view closer) {
  const std::size_t begin = pos_ + openLength;
  std::size_t close = FindFrom(begin, closer);
  if (close == npos) close = text_.size();
  kind_ = kind;
  content_ = text_.substr(begin, close - begin);
  pos_ = close < text_.size() ? close + closer.size() : text_.size();
}

void XMLTokenizer::ScanDocType() {
  // Runs to the '>' that is outside quotes and outside an internal subset in brackets.
  const std::size_t n = text_.size();
  std::size_t p = pos_ + 2;
  const std::size_t begin = p;
  int brackets = 0;
  char16_t quote = 0;
  for (; p < n; ++p) {
    const char16_t c = text_[p];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'[') {
      ++brackets;
    } else if (c == u']') {
      if (brackets > 0) --brackets;
    } else if (c == u'>' && brackets == 0) {
      break;
    }
  }
  kind_ = XMLPartKind::DocType;
  content_ = text_.substr(begin, p - begin);
  pos_ = p < n ? p + 1 : n;
}

}  // namespace kxml
