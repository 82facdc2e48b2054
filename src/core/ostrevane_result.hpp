#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/ostrevane_failure.hpp"

namespace ostrevane::core {

// The value of a success that carries none (OstrevaneResult<void>).
struct Unit {
  bool operator==(const Unit&) const = default;
};

template <typename T>
class OstrevaneResult;

namespace detail {
template <typename R>
struct IsResult : std::false_type {};
template <typename U>
struct IsResult<OstrevaneResult<U>> : std::true_type {};
}  // namespace detail

// Either a success holding a T (nothing for T = void) or a failure holding an
// OstrevaneFailure. Immutable.
template <typename T>
class OstrevaneResult {
 public:
  using ValueType = std::conditional_t<std::is_void_v<T>, Unit, T>;

  static OstrevaneResult success(ValueType value) requires(!std::is_void_v<T>) {
    return OstrevaneResult(std::in_place_index<0>, std::move(value));
  }
  static OstrevaneResult success() requires std::is_void_v<T> {
    return OstrevaneResult(std::in_place_index<0>, Unit{});
  }
  static OstrevaneResult failure(OstrevaneFailure failure) {
    return OstrevaneResult(std::in_place_index<1>, std::move(failure));
  }

  bool isSuccess() const noexcept { return m_state.index() == 0; }
  bool isFailure() const noexcept { return m_state.index() == 1; }

  // The success's value; throws std::logic_error for a failure.
  const ValueType& value() const {
    if (const auto* held = std::get_if<0>(&m_state)) return *held;
    throw std::logic_error("value() of a failed result: " + std::get<1>(m_state).toString());
  }
  // The failure; throws std::logic_error for a success.
  const OstrevaneFailure& failure() const {
    if (const auto* held = std::get_if<1>(&m_state)) return *held;
    throw std::logic_error("failure() of a successful result");
  }

  // Runs `step` on the value (with no argument for T = void) and returns its result; a
  // failure passes through unchanged and `step` is not run. `step` returns an OstrevaneResult.
  template <typename F>
  auto flatMap(F&& step) const {
    using R = std::remove_cvref_t<decltype(invokeStep(std::forward<F>(step)))>;
    static_assert(detail::IsResult<R>::value, "the step must return an OstrevaneResult");
    if (isFailure()) {
      return R::failure(std::get<1>(m_state));
    }
    return invokeStep(std::forward<F>(step));
  }

  // "Failure(reason=" + the failure's text + ")" for a failure; "Success" for a success.
  std::string toString() const {
    return isSuccess() ? std::string("Success") : "Failure(reason=" + failure().toString() + ")";
  }

  bool operator==(const OstrevaneResult&) const = default;

 private:
  template <std::size_t I, typename A>
  OstrevaneResult(std::in_place_index_t<I> index, A&& held)
      : m_state(index, std::forward<A>(held)) {}

  template <typename F>
  decltype(auto) invokeStep(F&& step) const {
    if constexpr (std::is_void_v<T>) {
      return std::forward<F>(step)();
    } else {
      return std::forward<F>(step)(std::get<0>(m_state));
    }
  }

  std::variant<ValueType, OstrevaneFailure> m_state;
};

// The success of all values in list order, or the first failure in list order.
template <typename T>
OstrevaneResult<std::vector<T>> allValues(const std::vector<OstrevaneResult<T>>& results) {
  std::vector<T> values;
  values.reserve(results.size());
  for (const auto& result : results) {
    if (result.isFailure()) {
      return OstrevaneResult<std::vector<T>>::failure(result.failure());
    }
    values.push_back(result.value());
  }
  return OstrevaneResult<std::vector<T>>::success(std::move(values));
}

}  // namespace ostrevane::core
