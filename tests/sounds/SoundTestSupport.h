// Shared helpers of the sound tests: waiting for the player (its end arrives as a queued call,
// so the tests run under the shared test main with its application object), and scheme
// folders written on the fly.
#pragma once

#include "RecordingSoundOutput.h"
#include "looks/SoundSchemeManager.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kestrum;

using kestrum::test::WriteFile;

// Runs the event loop until the player's batch has ended (its end arrives as a queued call).
inline void WaitForPlayer(TSoundSchemeManager& manager) {
  QDeadlineTimer guard(10000);  // a hang guard, not a timing check
  while (manager.PlayerRunning() && !guard.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  ASSERT_FALSE(manager.PlayerRunning()) << "player never ended";
}
