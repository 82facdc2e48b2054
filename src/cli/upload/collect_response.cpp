/*
 * Decodes the JSON body of an upload reply through the CLI's codec and renders the decoded reply
 * as one-line text.
 */
#include "cli/upload/collect_response.hpp"

#include "util/json_codec.hpp"

namespace ostrevane::cli::upload {

std::string CollectResponse::toString() const {
  return "CollectResponse(build=" + (build ? build->toString() : std::string("null")) + ")";
}

CollectResponse collectResponseBody(std::string_view body) {
  return util::OstrevaneCliJson.asA<CollectResponse>(body);
}

}  // namespace ostrevane::cli::upload
