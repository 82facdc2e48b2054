/*
 * Holds labelled test counts and a list of them as value records without setters. Each record
 * exposes its fields through const accessors, and jsonMembers pairs those same accessors with
 * their JSON names, so renaming an accessor leaves the JSON unchanged. Equality is memberwise, and
 * the std::hash specialisations let both records serve as keys in unordered containers.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "util/json_record.hpp"

namespace ostrevane::core {

// Test counts under a label, as the service's API declares them.
class TestCountParam {
 public:
  // Nothing is checked here: an empty label or a negative count is stored as given.
  TestCountParam(std::string label, std::int64_t successful, std::int64_t failed,
                 std::int64_t skipped)
      : m_label(std::move(label)), m_successful(successful), m_failed(failed), m_skipped(skipped) {}

  // The reference points into this record, so it must not outlive it.
  const std::string& label() const noexcept { return m_label; }
  std::int64_t successful() const noexcept { return m_successful; }
  std::int64_t failed() const noexcept { return m_failed; }
  std::int64_t skipped() const noexcept { return m_skipped; }

  // "TestCountParam(label=a, successful=1, failed=0, skipped=2)".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    // The listed order matches the constructor's parameters.
    return std::tuple{util::member("label", &TestCountParam::label),
                      util::member("successful", &TestCountParam::successful),
                      util::member("failed", &TestCountParam::failed),
                      util::member("skipped", &TestCountParam::skipped)};
  }

  bool operator==(const TestCountParam&) const = default;

 private:
  std::string m_label;
  std::int64_t m_successful;
  std::int64_t m_failed;
  std::int64_t m_skipped;
};

// A list of test counts.
class TestCountsParam {
 public:
  // Explicit, so a bare vector does not silently turn into this record.
  explicit TestCountsParam(std::vector<TestCountParam> counts) : m_counts(std::move(counts)) {}

  const std::vector<TestCountParam>& counts() const noexcept { return m_counts; }

  // "TestCountsParam(counts=[TestCountParam(...), ...])".
  std::string toString() const;

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("counts", &TestCountsParam::counts)};
  }

  // Compares element by element, so the same counts in another order are unequal.
  bool operator==(const TestCountsParam&) const = default;

 private:
  std::vector<TestCountParam> m_counts;
};

}  // namespace ostrevane::core

// Must stay consistent with operator==: records that compare equal have to hash alike.
template <>
struct std::hash<ostrevane::core::TestCountParam> {
  std::size_t operator()(const ostrevane::core::TestCountParam& param) const noexcept;
};

template <>
struct std::hash<ostrevane::core::TestCountsParam> {
  std::size_t operator()(const ostrevane::core::TestCountsParam& param) const noexcept;
};
