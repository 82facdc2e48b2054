#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "util/json_record.hpp"

namespace ostrevane::core {

// A test duration under a label (the unit is the service's), as its API declares it.
class TestDurationParam {
 public:
  TestDurationParam(std::string label, std::int64_t duration)
      : m_label(std::move(label)), m_duration(duration) {}

  const std::string& label() const noexcept { return m_label; }
  std::int64_t duration() const noexcept { return m_duration; }

  // "TestDurationParam(label=a, duration=5)".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("label", &TestDurationParam::label),
                      util::member("duration", &TestDurationParam::duration)};
  }

  bool operator==(const TestDurationParam&) const = default;

 private:
  std::string m_label;
  std::int64_t m_duration;
};

// A list of test durations.
class TestDurationsParam {
 public:
  explicit TestDurationsParam(std::vector<TestDurationParam> durations)
      : m_durations(std::move(durations)) {}

  const std::vector<TestDurationParam>& durations() const noexcept { return m_durations; }

  // "TestDurationsParam(durations=[TestDurationParam(...), ...])".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("durations", &TestDurationsParam::durations)};
  }

  bool operator==(const TestDurationsParam&) const = default;

 private:
  std::vector<TestDurationParam> m_durations;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::TestDurationParam> {
  std::size_t operator()(const ostrevane::core::TestDurationParam& param) const noexcept;
};

template <>
struct std::hash<ostrevane::core::TestDurationsParam> {
  std::size_t operator()(const ostrevane::core::TestDurationsParam& param) const noexcept;
};
