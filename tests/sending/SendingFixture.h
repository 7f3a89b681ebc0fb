// The engine of a program test, connected to the scripted server (stream opened, no login),
// settings in the test's folder and English chosen; two test encryptors at hand.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "core/Settings.h"
#include "kapi/Kapi.h"
#include "support/LoopbackServer.h"
#include "support/program/PostedEvents.h"
#include "support/program/ServicesEnvironment.h"
#include "support/program/TestEncryptor.h"

namespace kestrum::test {

class SendingFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void OpenStream();
  bool EngineConnected() const;
  // The next stanza the server got, ending with end, with the engine's packet id taken out.
  std::string NextSent(const std::string& end = "</message>");

  QTemporaryDir dir;
  std::unique_ptr<TSettings> settings;
  kapi::ComPtr<IStanzer> engine;
  LoopbackServer server;
  kapi::ComPtr<TestEncryptor> alpha = kapi::Make<TestEncryptor>(QStringLiteral("alpha-id"), QStringLiteral("Alpha"));
  kapi::ComPtr<TestEncryptor> beta = kapi::Make<TestEncryptor>(QStringLiteral("beta-id"), QStringLiteral("Beta"));
};

}  // namespace kestrum::test
