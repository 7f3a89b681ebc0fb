// Settings for a test: data and the autostart entry in the test's folder, the build tree's
// program folder, and a program file that exists on every machine.
#pragma once

#include <QTemporaryDir>

#include <memory>

#include "core/Settings.h"

namespace kestrum::test {

std::unique_ptr<TSettings> SettingsInDir(const QTemporaryDir& dir);

}  // namespace kestrum::test
