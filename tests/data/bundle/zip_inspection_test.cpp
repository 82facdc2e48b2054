// The archive reader that the bundle tests share must reject what `unzip -t` rejects: a
// member whose CRC or size does not match its data.
#include "data/bundle/zip_inspection.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/temp_dir.hpp"

namespace ostrevane::testing {
namespace {

const std::string kText(70'000, 'a');  // deflated, and read in more than one piece

// An archive of ".meta" and "events" as libzip writes it.
void writeArchive(const std::filesystem::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << error;
  static const std::string meta = "{}";
  for (const auto& [name, text] : {std::pair{".meta", &meta}, std::pair{"events", &kText}}) {
    zip_source_t* source = zip_source_buffer(archive, text->data(), text->size(), 0);
    ASSERT_GE(zip_file_add(archive, name, source, 0), 0) << zip_strerror(archive);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t getU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Changes a field of the second member in its local and its central header alike, so that
// the headers still agree with each other and only the data disagrees.
void changeSecondMember(const std::filesystem::path& path, std::size_t localField,
                        std::size_t centralField, std::int64_t delta) {
  std::string bytes = readFile(path);
  const std::size_t local = bytes.find(std::string("PK\x03\x04", 4), 1);
  const std::size_t central = bytes.rfind(std::string("PK\x01\x02", 4));
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  const auto changed = static_cast<std::uint32_t>(getU32(bytes, local + localField) + delta);
  putU32(bytes, local + localField, changed);
  putU32(bytes, central + centralField, changed);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Damage {
  const char* name;
  std::size_t localField;
  std::size_t centralField;
  std::int64_t delta;
  const char* message;
};

class ReadArchiveTest : public ::testing::TestWithParam<Damage> {};

TEST_P(ReadArchiveTest, FailsForAMemberWhoseDataDisagreesWithItsHeaders) {
  const TempDir dir;
  const std::filesystem::path path = dir.path() / "bundle.zip";
  writeArchive(path);
  EXPECT_EQ(readArchive(path).size(), 2U);  // sound as written

  const Damage& damage = GetParam();
  changeSecondMember(path, damage.localField, damage.centralField, damage.delta);
  EXPECT_NONFATAL_FAILURE(readArchive(path), damage.message);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, ReadArchiveTest,
    ::testing::Values(Damage{"wrongCrc", 14, 16, 1, "zip_fread events at its end: CRC error"},
                      Damage{"sizeStatedLarger", 22, 24, 1, "zip_fread events"},
                      Damage{"sizeStatedSmaller", 22, 24, -1, "zip_fread events at its end"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ostrevane::testing
