// A log file of the per-user folder ("xml.log", "error.log"): created anew and owner-only when
// the program starts, each line appended in UTF-8 and ended with CR LF.
#pragma once

#include <QString>

namespace kestrum {

class TextLog {
 public:
  // Empties (or creates) the file with mode 0600; raises when it cannot be written.
  explicit TextLog(QString path);

  const QString& Path() const { return path_; }
  // Appends text and CR LF. A failed write is dropped: a log must not break what it records.
  void AppendLine(const QString& text) const;

 private:
  QString path_;
};

}  // namespace kestrum
