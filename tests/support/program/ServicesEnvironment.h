// The one services object of a program test binary, set up once before the first test: an
// isolated configuration and data home, the component libraries loaded through the build tree's
// registry and English chosen. A binary registers it once with ::testing::AddGlobalTestEnvironment;
// hooks add what that binary needs on top (event types, creators) and take it down again.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "kapi/Kapi.h"
#include "plugins/KAPIServices.h"

namespace kestrum::test {

class ServicesEnvironment : public ::testing::Environment {
 public:
  using Hook = std::function<void(TKAPIServices&)>;
  // prepare runs after the components are loaded and the language chosen; release runs first
  // on tear-down, while the services object still lives.
  explicit ServicesEnvironment(Hook prepare = {}, Hook release = {});

  void SetUp() override;
  void TearDown() override;

  // The services object while the environment is set up.
  static TKAPIServices& Services();

 private:
  static TKAPIServices* instance_;
  Hook prepare_;
  Hook release_;
  std::unique_ptr<QTemporaryDir> home_;
  kapi::ComPtr<TKAPIServices> services_;
};

// ServicesEnvironment::Services(), as the program tests call it.
TKAPIServices& Services();

}  // namespace kestrum::test
