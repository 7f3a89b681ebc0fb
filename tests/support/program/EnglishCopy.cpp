/*
 * Gives a test's program folder its own copy of the shipped English language file and makes the
 * localization singleton use that copy, failing the test fatally at the first step that does not
 * succeed.
 */
#include "support/program/EnglishCopy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/Localization.h"
#include "core/Paths.h"

namespace kestrum::test {

void UseEnglishCopy(const QString& programDir) {
  ASSERT_TRUE(QDir().mkpath(programDir + QStringLiteral("/Languages")));
  ASSERT_TRUE(QFile::copy(Paths::ProgramDir() + QStringLiteral("/Languages/English.lng"),
                          programDir + QStringLiteral("/Languages/English.lng")));
  TLocalization& l10n = TLocalization::Instance();
  // Cleared first, so languages scanned by an earlier test are not kept.
  l10n.Clear();
  l10n.ScanLanguages(programDir);
  ASSERT_TRUE(l10n.ChooseLanguage(QStringLiteral("0x09"), 0));
}

}  // namespace kestrum::test
