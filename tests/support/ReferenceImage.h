// Pictures of widgets compared against reference PNGs kept in the repository. A reference is
// written only when KESTRUM_UPDATE_REFERENCE_IMAGES=1 is set (after someone looked at it); a
// missing one fails the comparison. Differences within a small per-channel tolerance pass, as
// CPUs antialias slightly differently.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace kestrum::test {

struct ImageTolerance {
  // Largest difference of one colour channel that still matches: antialiasing differs by a few
  // levels between CPUs; a wrong colour or a shifted line differs by far more.
  int perChannel = 40;
  double differentFraction = 0;  // share of pixels allowed beyond it
};

// Compares with "<folder>/<name>.png". On a mismatch the picture made is saved beside the test
// binary's working folder as "<name>.actual.png" for a look.
testing::AssertionResult MatchesReferenceImage(const QImage& image, const QString& folder, const QString& name,
                                               ImageTolerance tolerance = {});

// DejaVu Sans from the packaged font files, at a pixel size, so pictures do not depend on the
// machine's fonts or screen resolution.
QFont PackagedFont(int pixelSize = 12);

}  // namespace kestrum::test
