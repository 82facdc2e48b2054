/*
 * Compares a copied /proc file with a fresh reading of it, the file name deciding how much must
 * agree: the whole text, all but the clock-rate lines, or just the opening field and the final
 * newline.
 */
#include "support/proc_files.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.hpp"

namespace ostrevane::testing {
namespace {

// `text` without its lines that begin with `prefix`.
std::string withoutLines(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    // A search from position 0 backwards can match only at the start of the line, so a line with
    // the prefix further in is kept.
    if (line.rfind(prefix, 0) != 0) {
      kept += line + "\n";
    }
  }
  return kept;
}

}  // namespace

const std::vector<std::filesystem::path>& sizelessProcFiles() {
  static const std::vector<std::filesystem::path> kFiles{"/proc/version", "/proc/cpuinfo",
                                                         "/proc/self/status"};
  return kFiles;
}

void expectCopyOfProcFile(const std::filesystem::path& file, const std::string& copied) {
  SCOPED_TRACE(file.string());
  ASSERT_EQ(std::filesystem::file_size(file), 0U);
  const std::string read = readFile(file);
  ASSERT_FALSE(read.empty());
  ASSERT_FALSE(copied.empty());
  if (file.filename() == "status") {
    EXPECT_EQ(copied.rfind("Name:", 0), 0U) << copied;
    EXPECT_EQ(copied.back(), '\n') << copied;
  } else if (file.filename() == "cpuinfo") {
    EXPECT_EQ(withoutLines(copied, "cpu MHz"), withoutLines(read, "cpu MHz"));
  } else {
    EXPECT_EQ(copied, read);
  }
}

}  // namespace ostrevane::testing
