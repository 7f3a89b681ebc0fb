/*
 * Compares a picture with a PNG reference, or writes the reference instead when
 * KESTRUM_UPDATE_REFERENCE_IMAGES is exactly "1". Both pictures are converted to ARGB32 so each
 * scan line can be read as an array of QRgb words. A pixel counts as different when any one of its
 * four channels differs by more than the per-channel tolerance, and the count must not exceed the
 * allowed share of all pixels. Every failure first saves the picture made into the working folder.
 * PackagedFont registers the DejaVu files once per process and returns a font set up to render
 * alike on every machine.
 */
#include "support/ReferenceImage.h"

#include <QDir>
#include <QFontDatabase>

#include <algorithm>
#include <cstdlib>

namespace kestrum::test {

namespace {

bool UpdateRequested() { return qEnvironmentVariable("KESTRUM_UPDATE_REFERENCE_IMAGES") == QLatin1String("1"); }

// The largest of the four channel differences, so one channel off is enough: red 200 against 150
// with the rest equal gives 50, above the default 40.
int ChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                   std::abs(qAlpha(a) - qAlpha(b))});
}

}  // namespace

testing::AssertionResult MatchesReferenceImage(const QImage& image, const QString& folder, const QString& name,
                                               ImageTolerance tolerance) {
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  // ARGB32 gives 32-bit pixels that the loop below reads as QRgb; the reference is converted the
  // same way before the comparison.
  const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
  // In update mode nothing is compared: the picture becomes the new reference, and the assertion
  // fails only when writing it fails.
  if (UpdateRequested()) {
    QDir().mkpath(folder);
    if (!actual.save(path, "PNG")) return testing::AssertionFailure() << "cannot write " << path.toStdString();
    return testing::AssertionSuccess() << "written " << path.toStdString();
  }
  const QImage reference(path);
  // Saves the picture made as "<name>.actual.png" in the current folder and starts a failure
  // message that each caller finishes with its reason.
  auto fail = [&]() {
    const QString saved = QDir::current().filePath(name + QStringLiteral(".actual.png"));
    actual.save(saved, "PNG");
    return testing::AssertionFailure() << "picture made is in " << saved.toStdString() << "; ";
  };
  // A missing or unreadable reference file loads as a null image.
  if (reference.isNull())
    return fail() << "no reference " << path.toStdString()
                  << " (look at the picture, then write it with KESTRUM_UPDATE_REFERENCE_IMAGES=1)";
  const QImage expected = reference.convertToFormat(QImage::Format_ARGB32);
  if (expected.size() != actual.size())
    return fail() << "size " << actual.width() << "x" << actual.height() << ", reference " << expected.width() << "x"
                  << expected.height();
  qint64 different = 0;
  for (int y = 0; y < actual.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
    const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    for (int x = 0; x < actual.width(); ++x)
      if (ChannelDistance(a[x], e[x]) > tolerance.perChannel) ++different;
  }
  // Truncated toward zero: a 100x50 picture with a fraction of 0.001 allows 5 pixels; with the
  // default 0 no pixel may differ.
  const qint64 allowed = static_cast<qint64>(tolerance.differentFraction * actual.width() * actual.height());
  if (different > allowed)
    return fail() << different << " pixels differ from " << path.toStdString() << " (" << allowed << " allowed)";
  return testing::AssertionSuccess();
}

QFont PackagedFont(int pixelSize) {
  // The static initializer runs on the first call only, so the files are registered once; whether
  // addApplicationFont succeeds is not checked.
  static const bool loaded = [] {
    // Italics from the real oblique faces (fonts-dejavu-extra), not slanted by the renderer.
    for (const char* file :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"})
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    return true;
  }();
  (void)loaded;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  // No hinting and no subpixel antialiasing keep glyph shapes from depending on the machine's font
  // settings.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

}  // namespace kestrum::test
