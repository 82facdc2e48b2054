#include "adapter/file_times.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_dir.hpp"

namespace ostrevane::adapter {
namespace {

namespace fs = std::filesystem;

std::int64_t millisOf(fs::file_time_type time) {
  auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

TEST(FileTimes, ReadsTheLastModificationTimeAndABirthTimeNotAfterIt) {
  testing::TempDir dir;
  auto file = dir.write("report.xml", "<x/>");
  // A time with a millisecond part, well in the past, so it differs from the birth time.
  auto stamp = std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
      std::chrono::milliseconds(1'600'000'000'123)));
  fs::last_write_time(file, stamp);

  auto times = readFileTimes(file);
  EXPECT_EQ(times.lastModifiedMillis, 1'600'000'000'123);
  EXPECT_EQ(times.lastModifiedMillis, millisOf(fs::last_write_time(file)));
  if (times.createdMillis) {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    EXPECT_GT(*times.createdMillis, times.lastModifiedMillis);
    EXPECT_LE(*times.createdMillis, now);
    EXPECT_EQ(times.creationOrModifiedMillis(), *times.createdMillis);
  } else {
    EXPECT_EQ(times.creationOrModifiedMillis(), times.lastModifiedMillis);
  }
}

TEST(FileTimes, AMissingFileIsAnError) {
  testing::TempDir dir;
  EXPECT_THROW(readFileTimes(dir.path() / "missing"), std::system_error);
}

}  // namespace
}  // namespace ostrevane::adapter
