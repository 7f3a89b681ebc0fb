// Shared helpers of the sound tests: an application object for queued signals, and scheme
// folders written on the fly.
#pragma once

#include "RecordingSoundOutput.h"
#include "looks/SoundSchemeManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline QCoreApplication& TestApp() {
  static int argc = 1;
  static char name[] = "test_sounds";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs the event loop until the player's batch has ended (its end arrives as a queued call).
inline void WaitForPlayer(TSoundSchemeManager& manager) {
  QDeadlineTimer guard(10000);  // a hang guard, not a timing check
  while (manager.PlayerRunning() && !guard.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  ASSERT_FALSE(manager.PlayerRunning()) << "player never ended";
}

inline void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
}
