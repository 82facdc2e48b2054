#pragma once

#include <array>

#include "util/json_enum.hpp"

// StatisticType lives in core, not port, because its JSON adapter needs util.
namespace ostrevane::core {

// The kinds of statistic; the JSON form is the constant's name, exactly.
enum class StatisticType { Test, Stage, Ostrevane };

// StatisticType.values: the constants in declaration order.
inline constexpr std::array<StatisticType, 3> kStatisticTypes = {
    StatisticType::Test, StatisticType::Stage, StatisticType::Ostrevane};

constexpr auto jsonConstants(StatisticType) {
  using enum StatisticType;
  return util::constants<StatisticType>(
      {{Test, "Test"}, {Stage, "Stage"}, {Ostrevane, "Ostrevane"}});
}

}  // namespace ostrevane::core
