// Feeds hostile XHTML to the message reader, writes the document back and reads that again: the
// written XHTML must always be well-formed and read back to the same text; the reader handed the
// XHTML in pieces must find what it finds in the whole.
#include <QGuiApplication>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "messaging/DepthCappedXml.h"
#include "messaging/XhtmlReader.h"
#include "messaging/XhtmlWriter.h"

// Qt's font set-up leaves fontconfig's caches allocated at exit; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts need an application object; no window is ever made.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

namespace {

// The text the stream reader finds, or nothing after a fault; read whole or a few characters at a
// time through the feed with no depth cap.
std::optional<QString> ReadText(const QString& xml, bool inPieces) {
  kestrum::DepthCappedXml feed(xml, std::numeric_limits<std::size_t>::max(), 7);
  QXmlStreamReader reader;
  if (!inPieces) reader.addData(xml);
  QString text;
  for (;;) {
    const auto token = reader.readNext();
    if (inPieces && token == QXmlStreamReader::Invalid &&
        reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !feed.AtEnd()) {
      reader.addData(feed.Next());
      continue;
    }
    if (token == QXmlStreamReader::Invalid) return std::nullopt;
    if (token == QXmlStreamReader::EndDocument) return text;
    if (token == QXmlStreamReader::Characters) text += reader.text();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString xhtml = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QTextDocument first;
  QTextCursor cursor(&first);
  kestrum::InsertXhtml(cursor, xhtml);
  const QString written = kestrum::DocumentToXhtml(first);

  QTextDocument second;
  QTextCursor again(&second);
  if (!kestrum::InsertXhtml(again, written)) std::abort();  // we wrote something we cannot read
  if (second.toPlainText() != first.toPlainText()) std::abort();
  if (kestrum::DocumentToXhtml(second) != written) std::abort();

  // Handing the reader pieces changes nothing while no element is too deep.
  if (ReadText(xhtml, true) != ReadText(xhtml, false)) std::abort();
  return 0;
}
