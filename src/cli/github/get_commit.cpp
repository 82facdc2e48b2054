/*
 * Builds the request for a single commit and runs it through the client, which returns the decoded
 * commit or a failure.
 */
#include "cli/github/get_commit.hpp"

#include "core/record_hash.hpp"
#include "core/record_text.hpp"

namespace ostrevane::cli::github {

GitHubRequest GetCommit::toRequest() const {
  // For "acme/shop" and "abc123" the path is "/repos/acme/shop/commits/abc123"; the empty last
  // field means no query.
  return GitHubRequest{"GET", "/repos/" + m_repoPath + "/commits/" + m_commitSHA.value(), ""};
}

std::string GetCommit::toString() const {
  return core::RecordText("GetCommit")
      .field("repoPath", m_repoPath)
      .field("commitSHA", m_commitSHA.value())
      .str();
}

GitHubResult<GitHubCommit> getCommit(GitHubClient& client, const std::string& repoPath,
                                     const port::CommitSHA& sha) {
  return client.perform(GetCommit(repoPath, sha));
}

}  // namespace ostrevane::cli::github

std::size_t std::hash<ostrevane::cli::github::GetCommit>::operator()(
    const ostrevane::cli::github::GetCommit& call) const noexcept {
  // Hashes the same two fields that operator== compares, so equal calls get equal hashes.
  std::size_t seed = 0;
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(call.repoPath()));
  ostrevane::core::hashCombine(seed, std::hash<std::string>{}(call.commitSHA().value()));
  return seed;
}
