#pragma once

#include <array>

// StatisticType lives in core, not port, because its JSON adapter needs util.
namespace ostrevane::core {

// The kinds of statistic; the JSON form is the constant's name.
enum class StatisticType { Test, Stage, Ostrevane };

// StatisticType.values: the constants in declaration order.
inline constexpr std::array<StatisticType, 3> kStatisticTypes = {
    StatisticType::Test, StatisticType::Stage, StatisticType::Ostrevane};

}  // namespace ostrevane::core
