// Hands XML to a stream reader in pieces, with every element nested deeper than a cap taken out.
// The stream reader keeps state for each open element and holds the whole document decoded at
// once; a hostile message a hundred thousand elements deep then costs far more memory, and time,
// than its size says. Here the deep elements are checked and matched against their end tags by a
// small scanner, only their text goes on to the reader, and the reader sees a bounded document a
// piece at a time.
//
// What goes on unchanged: everything at or above the cap, all text, comments, CDATA sections and
// processing instructions at any depth. Taken out below the cap: start and end tags; a break
// ("<br/>") takes the place of each deep "br" start tag and each deep "p" end tag, the two
// elements that mean a line break in a message. A deep tag that is not well-formed, or an end tag
// that does not match, becomes a fault the reader reports at that point.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace kestrum {

class DepthCappedXml {
 public:
  // Pieces are cut near pieceSize characters, never between the two halves of a surrogate pair.
  DepthCappedXml(QStringView xml, std::size_t maxDepth, qsizetype pieceSize = 16 * 1024);

  bool AtEnd() const { return pos_ >= xml_.size() || stopped_; }
  // The next piece for QXmlStreamReader::addData; empty at the end.
  QString Next();

 private:
  void Text();
  // Copies what lies from here up to and with the terminator; without one, the rest.
  void Verbatim(QStringView terminator, qsizetype openerSize);
  void StartTag();
  void EndTag();
  // Where the tag at pos_ ends ('>' outside quoted values), or -1.
  qsizetype FindTagEnd() const;
  // Where the start tag at pos_ ends if it is well-formed, else -1; sets its name and emptyElement_.
  qsizetype ScanStartTag(QStringView& name);
  void RootClosed();
  void Fault();
  void CopyUpTo(qsizetype end);

  QStringView xml_;
  std::size_t maxDepth_;
  qsizetype pieceSize_;
  qsizetype pos_ = 0;
  std::size_t depth_ = 0;
  std::vector<QStringView> deepNames_;  // qualified names of the open elements below the cap
  bool emptyElement_ = false;
  bool passThrough_ = false;  // something this scanner leaves to the reader: the rest goes as it is
  bool stopped_ = false;
  QString piece_;
};

}  // namespace kestrum
