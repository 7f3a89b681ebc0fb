// Feeds hostile XHTML to the message reader, writes the document back and reads that again: the
// written XHTML must always be well-formed and read back to the same text.
#include <QGuiApplication>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
  return 0;
}
