#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/http_client.hpp"

namespace ostrevane::cli::github {

// The target of the first link whose "rel" holds "next" (relation types compared without
// regard to ASCII case) in the "Link" headers of a reply, RFC 8288:
//   <https://api.github.com/...&page=2>; rel="next", <https://...&page=5>; rel="last"
// Every "Link" header counts, in order. A header that stops fitting the grammar yields the
// links before the fault; none found gives nothing.
std::optional<std::string> nextPageLink(const std::vector<adapter::HttpHeader>& headers);

}  // namespace ostrevane::cli::github
