#include "core/manifest.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ostrevane_version.hpp"

namespace ostrevane::core {
namespace {

TEST(Manifest, BuiltInVersionIsTheProjectVersion) {
  EXPECT_EQ(Manifest::manifestAttribute("Version"),
            std::optional<std::string>(generated::kProjectVersion));
  EXPECT_EQ(Manifest::manifestAttribute("version"), Manifest::manifestAttribute("Version"));
  EXPECT_EQ(Manifest::manifestAttribute("VERSION"), Manifest::manifestAttribute("Version"));
  EXPECT_EQ(Manifest::manifestAttribute("Manifest-Version"), std::optional<std::string>("1.0"));
  EXPECT_EQ(Manifest::manifestAttribute("No-Such-Attribute"), std::nullopt);
}

struct ManifestCase {
  const char* what;
  std::optional<std::string> text;
  std::string name;
  std::optional<std::string> value;
};

void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.what; }

class ManifestMainAttribute : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestMainAttribute, ReadsTheMainSectionOrGivesAbsent) {
  const auto& c = GetParam();
  const std::optional<std::string_view> text =
      c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
  EXPECT_EQ(Manifest::mainAttribute(text, c.name), c.value) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestMainAttribute,
    ::testing::Values(
        ManifestCase{"present", "Manifest-Version: 1.0\nVersion: 1.2.3\n", "Version", "1.2.3"},
        ManifestCase{"missing resource", std::nullopt, "Version", std::nullopt},
        ManifestCase{"no Version attribute", "Manifest-Version: 1.0\nCreated-By: cmake\n",
                     "Version", std::nullopt},
        ManifestCase{"only in a named section", "Manifest-Version: 1.0\n\nName: a/b\nVersion: 9\n",
                     "Version", std::nullopt},
        ManifestCase{"main section before a named one",
                     "Version: 1\r\n\r\nName: x\r\nVersion: 2\r\n", "version", "1"},
        ManifestCase{"CR line ends", "Version: 4\rOther: 5\r", "OTHER", "5"},
        ManifestCase{"continuation line", "Version: 0.0\n .15\n", "Version", "0.0.15"},
        ManifestCase{"later attribute replaces", "Version: 1\nVersion: 2\n", "Version", "2"},
        ManifestCase{"empty value", "Version: \n", "Version", ""},
        ManifestCase{"last line without line end", "Version: 1", "Version", std::nullopt},
        ManifestCase{"no blank after colon", "Version:1\n", "Version", std::nullopt},
        ManifestCase{"bad attribute name", "Vers ion: 1\nVersion: 2\n", "Version", std::nullopt},
        ManifestCase{"misplaced continuation", " 1\nVersion: 2\n", "Version", std::nullopt},
        ManifestCase{"named section without Name", "Version: 1\n\nOther: 2\n", "Version",
                     std::nullopt},
        ManifestCase{"asked for an invalid name", "Version: 1\n", "Ver sion", std::nullopt},
        ManifestCase{"empty manifest", "", "Version", std::nullopt}));

}  // namespace
}  // namespace ostrevane::core
