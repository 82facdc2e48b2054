#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

#include "core/with_lens.hpp"
#include "util/json_record.hpp"

// OstrevaneApiError lives in core, not port, because its JSON adapter needs util.
namespace ostrevane::core {

// The service's error reply: {"code": ..., "message": ...}, both required.
class OstrevaneApiError {
 public:
  OstrevaneApiError(std::string code, std::string message)
      : m_code(std::move(code)), m_message(std::move(message)) {}

  const std::string& code() const noexcept { return m_code; }
  const std::string& message() const noexcept { return m_message; }

  // The JSON members, in declaration order.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("code", &OstrevaneApiError::code),
                      util::member("message", &OstrevaneApiError::message)};
  }

  // The extractor of an error reply from a message body, bound to CoreJson.
  static constexpr WithLens<OstrevaneApiError> lens() { return {}; }

  bool operator==(const OstrevaneApiError&) const = default;

 private:
  std::string m_code;
  std::string m_message;
};

}  // namespace ostrevane::core

template <>
struct std::hash<ostrevane::core::OstrevaneApiError> {
  std::size_t operator()(const ostrevane::core::OstrevaneApiError& error) const noexcept;
};
