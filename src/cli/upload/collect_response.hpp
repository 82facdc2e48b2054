#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "port/uri.hpp"
#include "util/json_adapter.hpp"
#include "util/json_record.hpp"

namespace ostrevane::cli::upload {

// The service's reply to an upload: the address of the build's page, when it gives one.
struct CollectResponse {
  std::optional<port::Uri> build;

  // "CollectResponse(build=" + the URI's text, or null when absent, + ")". The text is not
  // masked: mask it before showing it (core::maskUserInfo).
  std::string toString() const;

  bool operator==(const CollectResponse&) const = default;

  // JSON: the member "build", a URI text (null or missing: absent; left out when absent);
  // other members are skipped.
  static constexpr auto jsonMembers() {
    return std::tuple{util::member("build", &CollectResponse::build)};
  }
};

// A member of the CLI codec's table.
constexpr util::JsonTable jsonTable(const CollectResponse*) { return util::JsonTable::Cli; }

// `CollectResponseBody`: the reply of a body, read with OstrevaneCliJson. Throws the codec's
// errors for a body that is not one JSON object of this form, JsonNullValueException for
// the JSON null.
CollectResponse collectResponseBody(std::string_view body);

}  // namespace ostrevane::cli::upload
