#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "util/json_adapter.hpp"
#include "util/json_record.hpp"

// The configuration file's records. Their JSON adapters are generated from the member lists
// (jsonMembers) and belong to the CLI codec's table (jsonTable). A JSON null gives the
// default to a member that cannot be absent (collect, events, enabled, include, exclude)
// and makes an optional one absent (moduleId, buildId, token, junit, dart, files,
// githubAction); a member left out gets its default.
namespace ostrevane::cli::config {

namespace detail {
inline std::vector<std::string> noPatterns() { return {}; }
}  // namespace detail

// The section of a test-report collector (JUnit XML, Dart JSON reporter).
struct TestResultCollectorConfig {
  bool enabled = true;
  std::vector<std::string> include{};  // glob patterns under the working directory
  std::vector<std::string> exclude{};
  friend bool operator==(const TestResultCollectorConfig&,
                         const TestResultCollectorConfig&) = default;
  static constexpr auto jsonMembers() {
    using T = TestResultCollectorConfig;
    return std::tuple{ostrevane::util::member("enabled", &T::enabled, true),
                      ostrevane::util::member("include", &T::include, detail::noPatterns),
                      ostrevane::util::member("exclude", &T::exclude, detail::noPatterns)};
  }
};

// The section of the plain-file collector.
struct FileCollectorConfig {
  bool enabled = true;
  std::vector<std::string> include{};
  std::vector<std::string> exclude{};
  friend bool operator==(const FileCollectorConfig&, const FileCollectorConfig&) = default;
  static constexpr auto jsonMembers() {
    using T = FileCollectorConfig;
    return std::tuple{ostrevane::util::member("enabled", &T::enabled, true),
                      ostrevane::util::member("include", &T::include, detail::noPatterns),
                      ostrevane::util::member("exclude", &T::exclude, detail::noPatterns)};
  }
};

inline constexpr const char* kDefaultEventsInclude = "**/ostrevane-*-events.ndjson";
inline constexpr const char* kDefaultJUnitInclude = "**/TEST-*.xml";

// The section of the event-file collector; its include list has a default of its own.
struct EventsCollectorConfig {
  bool enabled = true;
  std::vector<std::string> include{kDefaultEventsInclude};
  std::vector<std::string> exclude{};
  friend bool operator==(const EventsCollectorConfig&, const EventsCollectorConfig&) = default;
  static std::vector<std::string> defaultInclude() { return {kDefaultEventsInclude}; }
  static constexpr auto jsonMembers() {
    using T = EventsCollectorConfig;
    return std::tuple{ostrevane::util::member("enabled", &T::enabled, true),
                      ostrevane::util::member("include", &T::include, &T::defaultInclude),
                      ostrevane::util::member("exclude", &T::exclude, detail::noPatterns)};
  }
};

// The section of the GitHub REST collection. `token` is a secret: no output shows it.
struct GitHubActionCollectorConfig {
  bool enabled = true;
  std::optional<std::string> token{};
  friend bool operator==(const GitHubActionCollectorConfig&,
                         const GitHubActionCollectorConfig&) = default;
  static constexpr auto jsonMembers() {
    using T = GitHubActionCollectorConfig;
    return std::tuple{ostrevane::util::member("enabled", &T::enabled, true),
                      ostrevane::util::member("token", &T::token)};
  }
};

// One section per collector. Without a "collect" object (or without its "junit" member) the
// JUnit section is present with the pattern "**/TEST-*.xml"; a "junit" object without
// "include" has an empty include list.
struct CollectorConfig {
  std::optional<TestResultCollectorConfig> junit = defaultJUnit();
  std::optional<TestResultCollectorConfig> dart{};
  std::optional<FileCollectorConfig> files{};
  EventsCollectorConfig events{};
  std::optional<GitHubActionCollectorConfig> githubAction{};
  friend bool operator==(const CollectorConfig&, const CollectorConfig&) = default;
  static TestResultCollectorConfig defaultJUnit() { return {true, {kDefaultJUnitInclude}, {}}; }
  static EventsCollectorConfig defaultEvents() { return {}; }
  static constexpr auto jsonMembers() {
    using T = CollectorConfig;
    return std::tuple{ostrevane::util::member("junit", &T::junit, &T::defaultJUnit),
                      ostrevane::util::member("dart", &T::dart),
                      ostrevane::util::member("files", &T::files),
                      ostrevane::util::member("events", &T::events, &T::defaultEvents),
                      ostrevane::util::member("githubAction", &T::githubAction)};
  }
};

// The most bytes a configuration file may hold. Far more than any configuration needs, and
// small enough that reading one stays a matter of some megabytes: the reader holds about three
// times the file.
inline constexpr std::uint64_t kConfigFileLimit = std::uint64_t{4} << 20;

// The configuration file "ostrevane.json".
struct OstrevaneConfig {
  std::optional<std::string> moduleId{};  // a template for --module
  std::optional<std::string> buildId{};   // a template for --build
  CollectorConfig collect{};

  // Loads the configuration: the file `path` names when it is present and not blank (no
  // existence test first), else "./ostrevane.json" when it exists, else the defaults.
  // Throws the file system's or the JSON reader's error, or std::length_error for a file over
  // kConfigFileLimit, which is not read whole: "Configuration file <path> too large: <n> bytes
  // (limit 4194304)", or "more than 4194304 bytes" when only reading showed it (a pipe).
  static OstrevaneConfig loadOstrevaneConfig(const std::optional<std::string>& path);

  // The configuration as indented JSON (four blanks a level, absent fields left out), a
  // configured GitHub token shown as "***".
  std::string describe() const;

  friend bool operator==(const OstrevaneConfig&, const OstrevaneConfig&) = default;
  static CollectorConfig defaultCollect() { return {}; }
  static constexpr auto jsonMembers() {
    using T = OstrevaneConfig;
    return std::tuple{ostrevane::util::member("moduleId", &T::moduleId),
                      ostrevane::util::member("buildId", &T::buildId),
                      ostrevane::util::member("collect", &T::collect, &T::defaultCollect)};
  }
};

// The records belong to the CLI codec's adapter table.
constexpr ostrevane::util::JsonTable jsonTable(const TestResultCollectorConfig*) {
  return ostrevane::util::JsonTable::Cli;
}
constexpr ostrevane::util::JsonTable jsonTable(const FileCollectorConfig*) {
  return ostrevane::util::JsonTable::Cli;
}
constexpr ostrevane::util::JsonTable jsonTable(const EventsCollectorConfig*) {
  return ostrevane::util::JsonTable::Cli;
}
constexpr ostrevane::util::JsonTable jsonTable(const GitHubActionCollectorConfig*) {
  return ostrevane::util::JsonTable::Cli;
}
constexpr ostrevane::util::JsonTable jsonTable(const CollectorConfig*) {
  return ostrevane::util::JsonTable::Cli;
}
constexpr ostrevane::util::JsonTable jsonTable(const OstrevaneConfig*) {
  return ostrevane::util::JsonTable::Cli;
}

}  // namespace ostrevane::cli::config
