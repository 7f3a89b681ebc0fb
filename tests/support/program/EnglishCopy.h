// Showing a window writes its texts into the chosen language file, so window tests choose
// English from a copy of the shipped file.
#pragma once

#include <QString>

namespace kestrum::test {

// Copies the shipped English.lng into programDir/Languages, rescans the languages there and
// chooses English. Fails the test (fatally) when a step does not succeed: call it under
// ASSERT_NO_FATAL_FAILURE.
void UseEnglishCopy(const QString& programDir);

}  // namespace kestrum::test
