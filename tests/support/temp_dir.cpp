/*
 * Creates a unique directory per object and decides in the destructor, from the current test's
 * result, whether to delete it. The free functions read whole files and locate fixtures.
 */
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace ostrevane::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ostrevane-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed for " + pattern);
  }
  m_path = std::filesystem::path(buffer.data());
}

TempDir::~TempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the directory is then removed.
  if (info != nullptr && info->result() != nullptr && info->result()->Failed()) {
    std::cerr << "kept temporary directory of failed test: " << m_path << "\n";
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative,
                                     const std::string& content) const {
  auto full = m_path / relative;
  std::filesystem::create_directories(full.parent_path());
  // Binary mode keeps the bytes unchanged; an existing file is overwritten.
  std::ofstream out(full, std::ios::binary);
  out << content;
  return full;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::filesystem::path fixture(const std::filesystem::path& relative) {
  return std::filesystem::path(OSTREVANE_FIXTURES_DIR) / relative;
}

}  // namespace ostrevane::testing
