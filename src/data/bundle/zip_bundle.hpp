#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "data/bundle/bundle_metadata.hpp"
#include "data/bundle/parallel_deflater.hpp"

namespace ostrevane::data {

// Why zipBundle failed. `code()` is the system error behind it when there is one. When closing
// the archive after the failure failed as well, `closeFailure()` holds that message; it does not
// replace the first failure.
class BundleError : public std::runtime_error {
 public:
  explicit BundleError(const std::string& message, std::error_code code = {},
                       std::optional<std::string> closeFailure = std::nullopt)
      : std::runtime_error(message), m_code(code), m_closeFailure(std::move(closeFailure)) {}

  const std::error_code& code() const noexcept { return m_code; }
  const std::optional<std::string>& closeFailure() const noexcept { return m_closeFailure; }

 private:
  std::error_code m_code;
  std::optional<std::string> m_closeFailure;
};

// Writes the bundle archive at `archive` (its parent directories are created when missing):
// first ".meta", the metadata as compact JSON, then every regular file directly inside
// `staging` whose name is a location of the metadata, in the order in which the directory lists
// them, each streamed from its file. Every entry is deflated at zlib's default level.
//
// Throws BundleError. The archive is then closed with the members written before the failure
// and left in place: a staging directory that cannot be listed leaves ".meta" alone, a file
// that cannot be read the members before it.
//
// A member whose file is read where it lies instead of from the staging directory.
struct InPlaceMember {
  std::string location;  // the member's name: a location of the metadata
  std::filesystem::path file;
};

// `eventsPrefix`, when given, is the events member's first bytes deflated ahead of time.
// `inPlace` members follow the staged ones, in their order; a name that is no location of the
// metadata, or that the staging directory holds too, is skipped. Returns the names of the
// members whose file reported a size of 0 and went on past the bound for such a file
// (adapter::kSizelessFileLimit): they hold its first bytes only.
std::vector<std::string> zipBundle(const BundleMetadata& metadata,
                                   const std::filesystem::path& staging,
                                   const std::filesystem::path& archive,
                                   const std::optional<DeflatedPrefix>& eventsPrefix = std::nullopt,
                                   const std::vector<InPlaceMember>& inPlace = {});

// The same for a bundle whose events member is `events` and that has no files: ".meta", then
// the events member. Throws BundleError as above.
void zipBundle(const BundleMetadata& metadata, std::string events,
               const std::filesystem::path& archive);

}  // namespace ostrevane::data
