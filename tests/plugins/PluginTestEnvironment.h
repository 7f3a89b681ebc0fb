// Each test gets its own hives and XDG folders in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "plugins/KAPIServices.h"
#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

using namespace kestrum;

class PluginTest : public ::testing::Test {
 protected:
  PluginTest() {
    // Hives apart from the XDG folders, so a test sees which of them a path came from.
    home_.Set("KESTRUM_MACHINE_HIVE", MachineHive());
    home_.Set("KESTRUM_USER_HIVE", UserHive());
  }
  QString MachineHive() const { return home_.Path(QStringLiteral("machine/registry.ini")); }
  QString UserHive() const { return home_.Path(QStringLiteral("user/registry.ini")); }
  QString Path(const QString& name) const { return home_.Path(name); }
  static void WriteFile(const QString& path, const QByteArray& content) { kestrum::test::WriteFile(path, content); }
  // The INI text of one component entry in the layout QSettings writes.
  static QByteArray Entry(const QString& progID, const QString& library, const QString& name = QStringLiteral("N"),
                          int visible = 1, int removable = 0);
  // The machine hive of the build tree, as the test was started with.
  static QString BuildTreeMachineHive();

  // A services object whose log lines (the test components' OnLoad/OnInit) are collected.
  kapi::ComPtr<TKAPIServices> NewServices();
  std::vector<std::string> log_;

 private:
  kestrum::test::IsolatedHome home_;
};
