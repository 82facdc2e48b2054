#pragma once

#include <array>
#include <string_view>

#include "data/enum_names.hpp"

namespace ostrevane::data {

// The outcome an event reports; the constant names are the texts in JSON and on the wire.
enum class DataEventStatus { running, successful, failed, skipped, cancelled, unknown };

template <>
struct EnumNames<DataEventStatus> {
  static constexpr std::string_view kQualifiedName = "ostrevane.data.DataEventStatus";
  static constexpr std::array<std::string_view, 6> kNames{"running", "successful", "failed",
                                                          "skipped", "cancelled",  "unknown"};
};

// JSON: the constant's name; any other text fails with "Expected one of [running, …] but
// was <text> at path <path>".
constexpr auto jsonConstants(DataEventStatus) { return jsonConstantsOf<DataEventStatus>(); }

}  // namespace ostrevane::data
