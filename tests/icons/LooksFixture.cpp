/*
 * Builds solid-colour picture bytes and writes throwaway icon packages under the fixture's
 * temporary directory, either as loose files in a folder or as a zip archive. SolidImage encodes
 * through Qt's image writers, while SolidIco puts an ICO container together byte by byte.
 * WriteFolder and WriteZip both take a FileMap from package-relative names to contents. Failures
 * are reported through gtest expectations, not return values, so a failed write marks the test
 * failed but the path is still returned.
 */
#include "LooksFixture.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <zip.h>

// Fills a square ARGB32 image and encodes it with Qt's writer for the named format; if Qt cannot
// write that format, the expectation fails and the returned bytes may be empty.
QByteArray SolidImage(QColor colour, const char* format, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

QByteArray SolidPng(QColor colour, int size) { return SolidImage(colour, "PNG", size); }

QByteArray SolidIco(QColor colour, std::initializer_list<int> sizes) {
  // Written by hand: one 32-bit DIB picture per size, each with its (empty) AND mask.
  QByteArray header, pictures;
  QDataStream head(&header, QIODevice::WriteOnly), body(&pictures, QIODevice::WriteOnly);
  head.setByteOrder(QDataStream::LittleEndian);
  body.setByteOrder(QDataStream::LittleEndian);
  // The 6-byte directory header is a reserved 0, type 1 and the picture count, cut to 16 bits.
  const auto count = static_cast<quint16>(sizes.size());
  head << quint16(0) << quint16(1) << count;
  // Picture data starts after the header and one 16-byte entry per size; with two sizes, the first
  // picture sits at 6 + 32 = 38.
  quint32 offset = 6 + 16u * count;
  for (int size : sizes) {
    // Each mask row has one bit per pixel, padded to 32 bits: size 16 gives (16+31)/32*4 = 4
    // bytes, and size 48 gives 8.
    const quint32 maskRow = ((static_cast<quint32>(size) + 31) / 32) * 4;
    // The 40-byte info header, 4 bytes per pixel and the mask; for size 16 that is 40 + 1024 + 64
    // = 1128.
    const quint32 bytes = 40 + static_cast<quint32>(size * size * 4) + maskRow * static_cast<quint32>(size);
    // Width and height take one byte each, and ICO readers take 0 as 256.
    head << quint8(size) << quint8(size) << quint8(0) << quint8(0) << quint16(1) << quint16(32) << bytes << offset;
    offset += bytes;
    // The stored height is doubled because an ICO bitmap counts colour rows and mask rows
    // together; compression 0 means uncompressed.
    body << quint32(40) << qint32(size) << qint32(size * 2) << quint16(1) << quint16(32) << quint32(0)
         << quint32(size * size * 4) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Pixels are written in BGRA order, as 32-bit bitmaps store them; because every pixel is the
    // same, the bottom-up row order makes no difference.
    for (int i = 0; i < size * size; ++i)
      body << quint8(colour.blue()) << quint8(colour.green()) << quint8(colour.red()) << quint8(colour.alpha());
    // An all-zero mask hides nothing, so the alpha channel alone sets transparency.
    for (quint32 i = 0; i < maskRow * static_cast<quint32>(size); ++i) body << quint8(0);
  }
  return header + pictures;
}

QColor CentreColour(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// Parent folders are made for each file, so names may contain subfolders. The folder itself is
// created last, so an empty map still returns a folder that exists. WriteOnly truncates any
// existing file.
QString LooksFixture::WriteFolder(const QString& relativeFolder, const FileMap& files) const {
  const QString folder = dir_.filePath(relativeFolder);
  for (const auto& [name, contents] : files) {
    const QString path = folder + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }
  QDir().mkpath(folder);
  return folder;
}

// ZIP_TRUNCATE replaces an archive already at the path. If opening fails, the path is returned
// with no file written.
QString LooksFixture::WriteZip(const QString& relativePath, const FileMap& files) const {
  const QString path = dir_.filePath(relativePath);
  QDir().mkpath(QFileInfo(path).path());
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  if (!archive) return path;
  for (const auto& [name, contents] : files) {
    // With freep 0, libzip neither copies nor frees these bytes and reads them only when the
    // archive is closed, so the FileMap must still be alive at zip_close.
    zip_source_t* source =
        zip_source_buffer(archive, contents.constData(), static_cast<zip_uint64_t>(contents.size()), 0);
    EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  EXPECT_EQ(zip_close(archive), 0);  // the buffers above are still alive here
  return path;
}
