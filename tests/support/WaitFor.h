#pragma once

#include <chrono>
#include <functional>

namespace korvanel::test {

inline constexpr std::chrono::milliseconds DefaultWaitLimit{5000};

// Runs the Qt event loop until `done` holds or `limit` has passed; tells which.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = DefaultWaitLimit);

} // namespace korvanel::test
