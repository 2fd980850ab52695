#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"

using namespace ovik;

TEST(Log, NothingIsWrittenWithoutASink) {
  log::set_sink({});
  EXPECT_FALSE(log::enabled(log::Level::Warn));
  log::warn("ovik_engine", "dropped {}", 1);  // must not crash or print
}

TEST(Log, SinkReceivesTargetAndRespectsLevel) {
  std::vector<std::string> got;
  log::set_sink([&](log::Level, std::string_view target, std::string_view msg) {
    got.push_back(std::string(target) + ": " + std::string(msg));
  }, log::Level::Warn);
  log::warn("vodle_dwg::worker", "child exited {}", 3);
  log::debug("ovik_engine", "not shown");
  log::set_sink({});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "vodle_dwg::worker: child exited 3");
}
