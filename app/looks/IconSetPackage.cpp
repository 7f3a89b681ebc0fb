/*
 * Reads named files out of icon-set packages that are folders or zip archives. Every name first
 * passes NormalisePackageName, which refuses absolute and climbing names, so both kinds look only
 * inside their own place. Folders match a name exactly or part by part ignoring case, and archives
 * scan their entry names ignoring case. Entries above kMaxEntrySize are not read.
 */
#include "looks/IconSetPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace kestrum {

std::optional<QString> NormalisePackageName(const QString& name) {
  QString normal = name.trimmed();
  normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // A ':' as the second character marks a drive-qualified name such as "C:x". It is refused, as is
  // a leading slash.
  if (normal.isEmpty() || normal.startsWith(QLatin1Char('/')) || (normal.size() > 1 && normal[1] == QLatin1Char(':')))
    return std::nullopt;
  QStringList parts;
  for (const QString& part : normal.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    // For example, "a\b/./c" becomes "a/b/c", while "a/../b" and "./" (nothing left) give none.
    if (part == QLatin1String("..")) return std::nullopt;
    parts << part;
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QLatin1Char('/'));
}

std::unique_ptr<TPackage> TPackage::Open(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return std::make_unique<TFolderPackage>(path);
  // Any file is tried as a zip archive, and OpenArchive gives none when it is not one.
  if (info.isFile()) return TZipPackage::OpenArchive(path);
  return nullptr;
}

// Folders

TFolderPackage::TFolderPackage(QString folder) : folder_(std::move(folder)) {}

std::optional<QString> TFolderPackage::Resolve(const QString& name) const {
  const auto normal = NormalisePackageName(name);
  if (!normal) return std::nullopt;
  const QString exact = folder_ + QLatin1Char('/') + *normal;
  // The exact path is tried first; only a miss pays for the directory listings below.
  if (QFileInfo(exact).isFile()) return exact;
  // Sets made on systems that ignore case name their files in any case; walk the parts.
  QString place = folder_;
  const QStringList parts = normal->split(QLatin1Char('/'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const QDir dir(place);
    const QStringList entries =
        dir.entryList(last ? QDir::Files | QDir::Hidden : QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    QString match;
    for (const QString& entry : entries)
      if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
        match = entry;
        break;
      }
    if (match.isEmpty()) return std::nullopt;
    place += QLatin1Char('/') + match;
  }
  return place;
}

bool TFolderPackage::Contains(const QString& name) const { return Resolve(name).has_value(); }

std::optional<QByteArray> TFolderPackage::Read(const QString& name) const {
  const auto path = Resolve(name);
  if (!path) return std::nullopt;
  QFile file(*path);
  // The size is checked before the whole file is read into memory.
  if (file.size() > kMaxEntrySize || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Zip archives

std::unique_ptr<TZipPackage> TZipPackage::OpenArchive(const QString& path) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) return nullptr;
  return std::unique_ptr<TZipPackage>(new TZipPackage(path, archive));
}

// zip_discard closes the archive without writing anything back.
TZipPackage::~TZipPackage() { zip_discard(static_cast<zip_t*>(archive_)); }

std::optional<qint64> TZipPackage::IndexOf(const QString& name) const {
  const auto normal = NormalisePackageName(name);
  if (!normal) return std::nullopt;
  auto* archive = static_cast<zip_t*>(archive_);
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* entry = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    // Entry names are compared ignoring case whatever the file system, and the first match in
    // archive order wins. A folder entry ending in "/" never equals a normalised name.
    if (entry && QString::fromUtf8(entry).compare(*normal, Qt::CaseInsensitive) == 0) return i;
  }
  return std::nullopt;
}

bool TZipPackage::Contains(const QString& name) const { return IndexOf(name).has_value(); }

std::optional<QByteArray> TZipPackage::Read(const QString& name) const {
  const auto index = IndexOf(name);
  if (!index) return std::nullopt;
  auto* archive = static_cast<zip_t*>(archive_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The size must be known and within the limit before a buffer of that size is allocated.
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(*index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      stat.size > static_cast<zip_uint64_t>(kMaxEntrySize))
    return std::nullopt;
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(*index), 0);
  if (!file) return std::nullopt;
  QByteArray data(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
  qsizetype filled = 0;
  while (filled < data.size()) {
    const zip_int64_t got = zip_fread(file, data.data() + filled, static_cast<zip_uint64_t>(data.size() - filled));
    if (got <= 0) break;
    filled += static_cast<qsizetype>(got);
  }
  zip_fclose(file);
  // A short read, whether from an error or an early end, yields none rather than a truncated file.
  if (filled != data.size()) return std::nullopt;
  return data;
}

}  // namespace kestrum
