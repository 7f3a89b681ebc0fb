#include "main/TextLog.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kapi/Error.h"

namespace kestrum {

namespace {

// Opened by hand so the file never exists with wider rights, not even for a moment.
int OpenOwnerOnly(const QString& path, int flags) {
  const QByteArray name = QFile::encodeName(path);
  int fd = ::open(name.constData(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // An older file may have been made with other rights; it holds protocol text.
  if (fd >= 0) ::fchmod(fd, 0600);
  return fd;
}

}  // namespace

TextLog::TextLog(QString path) : path_(std::move(path)) {
  const int fd = OpenOwnerOnly(path_, O_TRUNC);
  if (fd < 0) throw kapi::Error("Cannot create the log file " + path_.toStdString());
  ::close(fd);
}

void TextLog::AppendLine(const QString& text) const {
  const QByteArray bytes = text.toUtf8() + "\r\n";
  const int fd = OpenOwnerOnly(path_, O_APPEND);
  if (fd < 0) return;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (wrote <= 0) break;
    done += wrote;
  }
  ::close(fd);
}

}  // namespace kestrum
