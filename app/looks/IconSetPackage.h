// A place to read the files of an icon set or emoticon scheme from: a folder or a zip archive.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace kestrum {

class TPackage {
 public:
  virtual ~TPackage() = default;

  // A folder, or a file that opens as a zip archive; none for anything else.
  static std::unique_ptr<TPackage> Open(const QString& path);

  // Names are relative to the package; "\" counts as "/" and case is ignored where the file
  // system would not. A name that leads outside the package is never found.
  virtual bool Contains(const QString& name) const = 0;
  // The whole file, none when it is missing or cannot be read.
  virtual std::optional<QByteArray> Read(const QString& name) const = 0;
  // The folder or archive path the package was made from.
  virtual QString Place() const = 0;

  // Entries larger than this are not read (a broken or hostile archive must not exhaust memory).
  static constexpr qint64 kMaxEntrySize = 16 * 1024 * 1024;
};

class TFolderPackage : public TPackage {
 public:
  explicit TFolderPackage(QString folder);
  bool Contains(const QString& name) const override;
  std::optional<QByteArray> Read(const QString& name) const override;
  QString Place() const override { return folder_; }
  // The full path of the file the name stands for, or none.
  std::optional<QString> Resolve(const QString& name) const;

 private:
  QString folder_;
};

class TZipPackage : public TPackage {
 public:
  ~TZipPackage() override;
  // None when the file is not a readable zip archive.
  static std::unique_ptr<TZipPackage> OpenArchive(const QString& path);
  bool Contains(const QString& name) const override;
  std::optional<QByteArray> Read(const QString& name) const override;
  QString Place() const override { return path_; }

 private:
  TZipPackage(QString path, void* archive) : path_(std::move(path)), archive_(archive) {}
  std::optional<qint64> IndexOf(const QString& name) const;

  QString path_;
  void* archive_;  // zip_t*, kept out of this header
};

// "a\b/../c" style names: slashes normalised; none when absolute or climbing out with "..".
std::optional<QString> NormalisePackageName(const QString& name);

}  // namespace kestrum
