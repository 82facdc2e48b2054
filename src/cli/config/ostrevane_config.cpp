/*
 * Chooses and parses the configuration file, and renders a configuration for display with its
 * token hidden.
 */
#include "cli/config/ostrevane_config.hpp"

#include <filesystem>

#include "cli/files/text_file.hpp"
#include "text/whitespace.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::cli::config {

namespace {
constexpr const char* kDefaultFile = "./ostrevane.json";
constexpr const char* kTokenMask = "***";

OstrevaneConfig parse(const std::string& text) {
  return ostrevane::util::OstrevaneCliJson.asA<OstrevaneConfig>(text);
}
}  // namespace

OstrevaneConfig OstrevaneConfig::loadOstrevaneConfig(const std::optional<std::string>& path) {
  if (path && !text::isBlank(*path)) {
    // No existence test: a missing file fails the read, and the default file is not tried.
    return parse(files::readTextFile(*path));
  }
  // With an error code, exists answers false instead of throwing, so a failed check leads to the
  // defaults.
  std::error_code ignored;
  if (std::filesystem::exists(kDefaultFile, ignored)) {
    return parse(files::readTextFile(kDefaultFile));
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
