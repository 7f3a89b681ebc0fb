// A services object with the shipped branding and four component entries: a loaded one that
// may be removed, one needing a newer host, one hidden, and one of the machine hive.
#pragma once

#include <gtest/gtest.h>

#include "plugins/KAPIServices.h"
#include "support/IsolatedHome.h"

namespace kestrum::test {

inline QByteArray ComponentEntry(const char* progID, const char* library, const char* name, int visible,
                                 int removable) {
  const QByteArray key = QByteArray("Kestrum\\Components\\") + progID + "\\";
  return key + "Library=\"" + library + "\"\n" + key + "Name=\"" + name + "\"\n" + key + "Description=\"About " + name +
         "\"\n" + key + "Visible=" + QByteArray::number(visible) + "\n" + key +
         "Removable=" + QByteArray::number(removable) + "\n";
}

class AboutFixture : public ::testing::Test {
 protected:
  AboutFixture() {
    home_.WriteFile(QStringLiteral("etc/Kestrum/registry.ini"),
                    "[Software]\n" + ComponentEntry("KestrumTest.Exact", "/nonexistent.so", "Fixed", 1, 0));
    home_.WriteFile(QStringLiteral("config/Kestrum/registry.ini"),
                    "[Software]\n" + ComponentEntry("KestrumTest.Good", TEST_COMPONENT_GOOD, "Good", 1, 1) +
                        ComponentEntry("KestrumTest.Newer", TEST_COMPONENT_NEWER, "Newer", 1, 1) +
                        ComponentEntry("KestrumTest.Hidden", TEST_COMPONENT_GOOD, "Hidden", 0, 1));
    services_->LoadBranding();
    services_->LoadComponents();
  }

  IsolatedHome home_;
  kapi::ComPtr<TKAPIServices> services_ = kapi::Make<TKAPIServices>();
};

}  // namespace kestrum::test
