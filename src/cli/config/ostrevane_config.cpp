#include "cli/config/ostrevane_config.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "adapter/file_contents.hpp"
#include "text/utf8.hpp"
#include "text/whitespace.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::config {

namespace {
constexpr const char* kDefaultFile = "./ostrevane.json";
constexpr const char* kTokenMask = "***";

OstrevaneConfig parse(const std::string& text) {
  return ostrevane::util::OstrevaneCliJson.asA<OstrevaneConfig>(text);
}

// The file's text, malformed byte sequences read as U+FFFD.
std::string readConfigFile(const std::filesystem::path& path) {
  adapter::FileContents contents = adapter::readFileWithin(path, kConfigFileLimit);
  if (contents.tooLarge) {
    const std::string size = contents.reportedSize > kConfigFileLimit
                                 ? std::to_string(contents.reportedSize)
                                 : "more than " + std::to_string(kConfigFileLimit);
    throw std::length_error("Configuration file " + path.string() + " too large: " + size +
                            " bytes (limit " + std::to_string(kConfigFileLimit) + ")");
  }
  std::string& bytes = contents.bytes;
  return text::isValidUtf8(bytes) ? std::move(bytes) : text::toValidUtf8(bytes);
}
}  // namespace

OstrevaneConfig OstrevaneConfig::loadOstrevaneConfig(const std::optional<std::string>& path) {
  if (path && !text::isBlank(*path)) {
    // No existence test: a missing file fails the read, and the default file is not tried.
    return parse(readConfigFile(*path));
  }
  std::error_code ignored;
  if (std::filesystem::exists(kDefaultFile, ignored)) {
    return parse(readConfigFile(kDefaultFile));
  }
  return OstrevaneConfig{};
}

std::string OstrevaneConfig::describe() const {
  ostrevane::util::JsonValue tree = ostrevane::util::OstrevaneCliJson.asJsonObject(*this);
  // Tests presence, not content: an empty token is masked too.
  if (collect.githubAction && collect.githubAction->token) {
    // The lookups are dereferenced unchecked. They rely on collect not being optional and on the
    // test above for githubAction.
    ostrevane::util::JsonObject& section =
        tree.asObject().find("collect")->asObject().find("githubAction")->asObject();
    // Changes only the JSON tree; the configuration keeps its real token.
    section.insertOrAssign("token", kTokenMask);
  }
  return ostrevane::util::OstrevaneCliJson.asPrettyJsonString(tree);
}

}  // namespace ostrevane::cli::config
