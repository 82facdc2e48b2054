#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/build_descriptor.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/submitter.hpp"
#include "port/uri.hpp"

namespace ostrevane::core {

// The upload's query parameters, in the order the upload URI carries them.
inline constexpr std::string_view kSubmitterParam = "submitter";
inline constexpr std::string_view kOrgParam = "org";
inline constexpr std::string_view kProjectParam = "project";
inline constexpr std::string_view kModuleParam = "module";
inline constexpr std::string_view kBuildParam = "build";
inline constexpr std::string_view kShaParam = "sha";
inline constexpr std::string_view kRefParam = "ref";

// The service URIs of a run, built from the base of the service's API.
class ApiUris {
 public:
  explicit ApiUris(port::Uri baseUri) : m_baseUri(std::move(baseUri)) {}

  const port::Uri& baseUri() const noexcept { return m_baseUri; }

  // The upload URI: the base with one trailing "/" of its path removed and
  // "/v1/collect/bundle" appended, its own query pairs first, then submitter, org,
  // project, module, build, and sha and ref when given; scheme, user information, host,
  // port and fragment carried over.
  port::Uri collectBundle(const BuildDescriptor& build, const port::Submitter& submitter,
                          const std::optional<port::CommitSHA>& sha,
                          const std::optional<port::CommitRef>& ref) const;

  bool operator==(const ApiUris&) const = default;

 private:
  port::Uri m_baseUri;
};

// Each returns `uri` with its query re-written in form encoding and the parameters of
// the argument's kind appended: "submitter" (the submitter's id, the text after the first
// ":"); "org", "project", "module", "build"; "sha"; "ref". An absent SHA or ref appends
// nothing.
port::Uri query(const port::Uri& uri, const port::Submitter& submitter);
port::Uri query(const port::Uri& uri, const BuildDescriptor& build);
port::Uri query(const port::Uri& uri, const std::optional<port::CommitSHA>& sha);
port::Uri query(const port::Uri& uri, const std::optional<port::CommitRef>& ref);

// Only the scheme and the authority of `uri`: path, query and fragment emptied.
port::Uri asBaseUri(const port::Uri& uri);

// The text of `uri` with its user information, when it has any, shown as "***", so the
// text can be printed without its secret ("https://***@host/...").
std::string maskUserInfo(const port::Uri& uri);

// `uri` without its user information ("https://host/..."), for an address that is passed on
// (an uploaded attribute) rather than used to connect: everything of the authority up to its
// last "@" is dropped. Without an "@" it is `uri`.
port::Uri withoutUserInfo(const port::Uri& uri);

}  // namespace ostrevane::core
