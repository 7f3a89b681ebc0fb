// Each test gets its own hives and XDG folders in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "plugins/KAPIServices.h"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString MachineHive() const { return dir_.filePath(QStringLiteral("machine/registry.ini")); }
  QString UserHive() const { return dir_.filePath(QStringLiteral("user/registry.ini")); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Writes a file, creating its folder.
  static void WriteFile(const QString& path, const QByteArray& content);
  // The INI text of one component entry in the layout QSettings writes.
  static QByteArray Entry(const QString& progID, const QString& library, const QString& name = QStringLiteral("N"),
                          int visible = 1, int removable = 0);
  // The machine hive of the build tree, as the test was started with.
  static QString BuildTreeMachineHive();

  // A services object whose log lines (the test components' OnLoad/OnInit) are collected.
  kapi::ComPtr<TKAPIServices> NewServices();
  std::vector<std::string> log_;

 private:
  QTemporaryDir dir_;
  std::vector<std::pair<std::string, std::string>> saved_env_;
};
