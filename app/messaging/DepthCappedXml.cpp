#include "messaging/DepthCappedXml.h"

#include <algorithm>

namespace kestrum {

namespace {

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// XML names, a little wider than the grammar outside ASCII; the reader judges every name it sees.
bool IsNameStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u == u':' || u >= 0x80;
}
bool IsNameChar(QChar c) {
  const char16_t u = c.unicode();
  return IsNameStart(c) || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.';
}

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// An attribute value holds no "<", and each "&" starts a character reference or one of the five
// predefined entities: no others exist in a message.
bool IsAttributeValue(QStringView value) {
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'<') return false;
    if (value[i] != u'&') continue;
    const qsizetype semicolon = value.indexOf(u';', i + 1);
    if (semicolon < 0) return false;
    const QStringView reference = value.mid(i + 1, semicolon - i - 1);
    bool ok = false;
    if (reference.startsWith(u"#x")) {
      ok = reference.size() > 2 && std::all_of(reference.begin() + 2, reference.end(), IsHexDigit);
    } else if (reference.startsWith(u'#')) {
      ok = reference.size() > 1 &&
           std::all_of(reference.begin() + 1, reference.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    } else {
      ok = reference == u"amp" || reference == u"lt" || reference == u"gt" || reference == u"quot" ||
           reference == u"apos";
    }
    if (!ok) return false;
    i = semicolon;
  }
  return true;
}

// The name without its namespace prefix, as the reader reports it.
QStringView LocalName(QStringView qualified) {
  const qsizetype colon = qualified.indexOf(u':');
  return colon < 0 ? qualified : qualified.mid(colon + 1);
}

const QString kBreak = QStringLiteral("<br/>");

}  // namespace

DepthCappedXml::DepthCappedXml(QStringView xml, std::size_t maxDepth, qsizetype pieceSize)
    : xml_(xml), maxDepth_(maxDepth), pieceSize_(std::max<qsizetype>(pieceSize, 1)) {}

QString DepthCappedXml::Next() {
  piece_.clear();
  while (!AtEnd() && piece_.size() < pieceSize_) {
    if (passThrough_ || xml_[pos_] != u'<') {
      Text();
      continue;
    }
    const QChar second = pos_ + 1 < xml_.size() ? xml_[pos_ + 1] : QChar();
    if (second == u'/') {
      EndTag();
    } else if (second == u'?') {
      Verbatim(u"?>", 2);
    } else if (second != u'!') {
      StartTag();
    } else {
      const QStringView rest = xml_.mid(pos_);
      if (rest.startsWith(u"<!--"))
        Verbatim(u"-->", 4);
      else if (rest.startsWith(u"<![CDATA["))
        Verbatim(u"]]>", 9);
      else
        passThrough_ = true;  // a document type declaration, which the reader refuses
    }
  }
  // Cut off below the cap: the reader would wait for a tag that ends the last text.
  if (pos_ >= xml_.size() && !deepNames_.empty() && !stopped_) Fault();
  return std::move(piece_);
}

void DepthCappedXml::Text() {
  // Long text is cut to the piece, but a surrogate pair stays whole. The next tag is looked for
  // within the piece only: a long text would otherwise be searched to its end for every piece.
  qsizetype end = std::min(xml_.size(), pos_ + std::max<qsizetype>(pieceSize_ - piece_.size(), 1));
  if (!passThrough_) {
    const qsizetype tag = xml_.mid(pos_, end - pos_).indexOf(u'<');
    if (tag >= 0) end = pos_ + tag;
  }
  if (end < xml_.size() && xml_[end - 1].isHighSurrogate()) ++end;
  CopyUpTo(end);
}

void DepthCappedXml::Verbatim(QStringView terminator, qsizetype openerSize) {
  const qsizetype at = xml_.indexOf(terminator, pos_ + openerSize);
  if (at < 0) {
    passThrough_ = true;  // unterminated: the reader reports it
    return;
  }
  CopyUpTo(at + terminator.size());
}

void DepthCappedXml::StartTag() {
  if (depth_ < maxDepth_) {
    // Within the cap the reader judges the tag; only its end and whether it is empty count here.
    const qsizetype end = FindTagEnd();
    if (end < 0) {
      passThrough_ = true;
      return;
    }
    if (xml_[end - 1] != u'/') ++depth_;
    CopyUpTo(end + 1);
    if (depth_ == 0) RootClosed();
    return;
  }
  QStringView name;
  const qsizetype end = ScanStartTag(name);
  if (end < 0) return Fault();
  pos_ = end + 1;
  const QStringView local = LocalName(name);
  if (local == u"br" || (emptyElement_ && local == u"p")) piece_ += kBreak;
  if (emptyElement_) return;
  deepNames_.push_back(name);
  ++depth_;
}

void DepthCappedXml::EndTag() {
  if (depth_ <= maxDepth_) {
    const qsizetype end = xml_.indexOf(u'>', pos_);
    if (end < 0) {
      passThrough_ = true;
      return;
    }
    if (depth_ > 0) --depth_;
    CopyUpTo(end + 1);
    if (depth_ == 0) RootClosed();
    return;
  }
  qsizetype i = pos_ + 2;
  const qsizetype nameStart = i;
  while (i < xml_.size() && IsNameChar(xml_[i])) ++i;
  const QStringView name = xml_.mid(nameStart, i - nameStart);
  while (i < xml_.size() && IsSpace(xml_[i])) ++i;
  if (i >= xml_.size() || xml_[i] != u'>' || deepNames_.empty() || name != deepNames_.back()) return Fault();
  deepNames_.pop_back();
  --depth_;
  pos_ = i + 1;
  if (LocalName(name) == u"p") piece_ += kBreak;
}

qsizetype DepthCappedXml::FindTagEnd() const {
  QChar quote;
  for (qsizetype i = pos_ + 1; i < xml_.size(); ++i) {
    const QChar c = xml_[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      return i;
    }
  }
  return -1;
}

qsizetype DepthCappedXml::ScanStartTag(QStringView& name) {
  const qsizetype size = xml_.size();
  qsizetype i = pos_ + 1;
  const auto scanName = [&]() -> QStringView {
    const qsizetype start = i;
    if (i < size && IsNameStart(xml_[i]))
      while (i < size && IsNameChar(xml_[i])) ++i;
    return xml_.mid(start, i - start);
  };
  const auto skipSpace = [&] {
    const qsizetype start = i;
    while (i < size && IsSpace(xml_[i])) ++i;
    return i > start;
  };
  name = scanName();
  if (name.isEmpty()) return -1;
  for (;;) {
    const bool spaced = skipSpace();
    if (i >= size) return -1;
    if (xml_[i] == u'>') {
      emptyElement_ = false;
      return i;
    }
    if (xml_[i] == u'/') {
      if (i + 1 >= size || xml_[i + 1] != u'>') return -1;
      emptyElement_ = true;
      return i + 1;
    }
    if (!spaced || scanName().isEmpty()) return -1;
    skipSpace();
    if (i >= size || xml_[i] != u'=') return -1;
    ++i;
    skipSpace();
    if (i >= size || (xml_[i] != u'"' && xml_[i] != u'\'')) return -1;
    const qsizetype close = xml_.indexOf(xml_[i], i + 1);
    if (close < 0 || !IsAttributeValue(xml_.mid(i + 1, close - i - 1))) return -1;
    i = close + 1;
  }
}

void DepthCappedXml::RootClosed() {
  // The rest goes with the root's end tag: handed that end by itself, the reader would call the
  // document complete without looking at what follows it.
  CopyUpTo(xml_.size());
}

void DepthCappedXml::Fault() {
  // An end tag without a name: the reader stops here with what came before.
  piece_ += QStringLiteral("</>");
  stopped_ = true;
}

void DepthCappedXml::CopyUpTo(qsizetype end) {
  piece_ += xml_.mid(pos_, end - pos_);
  pos_ = end;
}

}  // namespace kestrum
