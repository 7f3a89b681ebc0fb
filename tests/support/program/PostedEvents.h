// Waiting in a test for what the event loop delivers.
#pragma once

#include <functional>

namespace kestrum::test {

// Delivers posted events until done() holds; false after 20 s.
bool Until(const std::function<bool()>& done);

}  // namespace kestrum::test
