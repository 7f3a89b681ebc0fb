// The body of the test mains: the application object exists before the first test and goes
// after the last.
#pragma once

#include <gtest/gtest.h>

namespace kestrum::test {

template <class Application>
int RunAllTests(int argc, char** argv) {
  Application app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace kestrum::test
