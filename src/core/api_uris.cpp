#include "core/api_uris.hpp"

#include <utility>
#include <vector>

#include "core/form_encoding.hpp"

namespace ostrevane::core {

namespace {

constexpr std::string_view kCollectBundlePath = "/v1/collect/bundle";

port::Uri withPairs(const port::Uri& uri, std::vector<QueryPair> added) {
  // An absent query counts as empty text. Pairs are appended without looking for the same name, so
  // a base that already carries org=a gets a second org pair.
  std::vector<QueryPair> pairs = parseQuery(uri.query().value_or(""));
  for (auto& pair : added) {
    pairs.push_back(std::move(pair));
  }
  port::Uri::Components components = uri.components();
  components.query = formatQuery(pairs);
  return port::Uri(std::move(components));
}

port::Uri appendToPath(const port::Uri& uri, std::string_view path) {
  port::Uri::Components components = uri.components();
  // Only one slash goes: "/api" and "/api/" both give "/api/v1/collect/bundle", and an empty path
  // gives "/v1/collect/bundle".
  if (!components.path.empty() && components.path.back() == '/') {
    components.path.pop_back();
  }
  components.path += '/';
  // The first character of `path` is dropped unchecked, so it must be a slash; an empty `path`
  // would make substr throw std::out_of_range.
  components.path += path.substr(1);
  return port::Uri(std::move(components));
}

}  // namespace

port::Uri ApiUris::collectBundle(const BuildDescriptor& build, const port::Submitter& submitter,
                                 const std::optional<port::CommitSHA>& sha,
                                 const std::optional<port::CommitRef>& ref) const {
  return query(
      query(query(query(appendToPath(m_baseUri, kCollectBundlePath), submitter), build), sha), ref);
}

port::Uri query(const port::Uri& uri, const port::Submitter& submitter) {
  return withPairs(uri, {{std::string(kSubmitterParam), submitter.id()}});
}

port::Uri query(const port::Uri& uri, const BuildDescriptor& build) {
  return withPairs(uri, {{std::string(kOrgParam), build.orgId().value()},
                         {std::string(kProjectParam), build.projectId().value()},
                         {std::string(kModuleParam), build.moduleId().value()},
                         {std::string(kBuildParam), build.buildId().value()}});
}

port::Uri query(const port::Uri& uri, const std::optional<port::CommitSHA>& sha) {
  // Without a SHA the URI comes back as it is, its query neither parsed nor re-encoded.
  return sha ? withPairs(uri, {{std::string(kShaParam), sha->value()}}) : uri;
}

port::Uri query(const port::Uri& uri, const std::optional<port::CommitRef>& ref) {
  return ref ? withPairs(uri, {{std::string(kRefParam), ref->value()}}) : uri;
}

port::Uri asBaseUri(const port::Uri& uri) {
  port::Uri::Components components = uri.components();
  // User information is kept, so the result still needs maskUserInfo before it is printed.
  components.path.clear();
  components.query.reset();
  components.fragment.reset();
  return port::Uri(std::move(components));
}

namespace {

// `uri` with its user information replaced by `replacement`, or left out when there is none.
// The user information ends at the first "@", so the host keeps the rest of a password that
// holds an "@" of its own ("user:p@ss@host"); no host name holds one, so that goes too.
std::optional<port::Uri> withUserInfo(const port::Uri& uri,
                                      std::optional<std::string> replacement) {
  const std::optional<std::string>& host = uri.host();
  const std::size_t at = host ? host->rfind('@') : std::string::npos;
  if (!uri.userInfo() && at == std::string::npos) {
    return std::nullopt;
  }
  port::Uri::Components components = uri.components();
  components.userInfo = std::move(replacement);
  if (at != std::string::npos) {
    components.host = host->substr(at + 1);
  }
  return port::Uri(std::move(components));
}

}  // namespace

std::string maskUserInfo(const port::Uri& uri) {
  std::optional<port::Uri> masked = withUserInfo(uri, "***");
  return masked ? masked->toString() : uri.toString();
}

port::Uri withoutUserInfo(const port::Uri& uri) {
  std::optional<port::Uri> without = withUserInfo(uri, std::nullopt);
  return without ? std::move(*without) : uri;
}

}  // namespace ostrevane::core
