/*
 * Declares the attribute enumerations and ties each to its external texts. The EnumNames
 * specialisations hold those texts, and the jsonConstants overloads at the end derive the JSON
 * form from them, so attribute text and JSON share one table. The specialisations come before the
 * overloads because a template must be specialised before its first use instantiates it.
 */
#pragma once

#include <array>
#include <string_view>

#include "data/enum_names.hpp"

namespace ostrevane::data::attributes {

// The enumerations that serve as attribute values. Each constant's text (attributes, JSON,
// option values) is its name in EnumNames, compared case-sensitively.

enum class AlertSeverity { note, tip, important, warning, caution };
enum class BuildStageCategory { build, phase, step, command };
// The constants are camel case but their texts are hyphenated, so the text cannot be taken from
// the identifier.
enum class OstrevaneEventCategory {
  collect,
  command,
  collectTestResults,
  collectReport,
  collectFiles
};
enum class FileCategory { event, attachment };
enum class TestResultCategory { testSuite, testClass, testCase };

}  // namespace ostrevane::data::attributes

namespace ostrevane::data {

template <>
struct EnumNames<attributes::AlertSeverity> {
  // Prefixes the error for an unknown name: reading "danger" raises "No enum constant
  // ostrevane.data.attributes.AlertSeverity.danger".
  static constexpr std::string_view kQualifiedName = "ostrevane.data.attributes.AlertSeverity";
  // One text per constant, in declaration order; a constant added or moved above needs the same
  // change here, including the array size.
  static constexpr std::array<std::string_view, 5> kNames{"note", "tip", "important", "warning",
                                                          "caution"};
};

template <>
struct EnumNames<attributes::BuildStageCategory> {
  static constexpr std::string_view kQualifiedName = "ostrevane.data.attributes.BuildStageCategory";
  // The text "command" also names an OstrevaneEventCategory constant, so the text alone does not
  // identify the enumeration.
  static constexpr std::array<std::string_view, 4> kNames{"build", "phase", "step", "command"};
};

template <>
struct EnumNames<attributes::OstrevaneEventCategory> {
  static constexpr std::string_view kQualifiedName =
      "ostrevane.data.attributes.OstrevaneEventCategory";
  // The text for collectTestResults is "collect-test-results"; the identifier's own spelling is
  // not among the names.
  static constexpr std::array<std::string_view, 5> kNames{
      "collect", "command", "collect-test-results", "collect-report", "collect-files"};
};

template <>
struct EnumNames<attributes::FileCategory> {
  static constexpr std::string_view kQualifiedName = "ostrevane.data.attributes.FileCategory";
  static constexpr std::array<std::string_view, 2> kNames{"event", "attachment"};
};

template <>
struct EnumNames<attributes::TestResultCategory> {
  static constexpr std::string_view kQualifiedName = "ostrevane.data.attributes.TestResultCategory";
  static constexpr std::array<std::string_view, 3> kNames{"test-suite", "test-class", "test-case"};
};

}  // namespace ostrevane::data

namespace ostrevane::data::attributes {

// JSON: the constant's name as a string (found by argument-dependent lookup).
constexpr auto jsonConstants(AlertSeverity) { return jsonConstantsOf<AlertSeverity>(); }
// The unnamed parameter carries no value of interest; its type selects the overload.
constexpr auto jsonConstants(BuildStageCategory) { return jsonConstantsOf<BuildStageCategory>(); }
constexpr auto jsonConstants(OstrevaneEventCategory) {
  return jsonConstantsOf<OstrevaneEventCategory>();
}
constexpr auto jsonConstants(FileCategory) { return jsonConstantsOf<FileCategory>(); }
constexpr auto jsonConstants(TestResultCategory) { return jsonConstantsOf<TestResultCategory>(); }

}  // namespace ostrevane::data::attributes
