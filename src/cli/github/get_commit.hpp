#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/github/github_client.hpp"
#include "cli/github/github_commit_user.hpp"
#include "cli/github/github_model.hpp"
#include "cli/github/github_sender.hpp"
#include "cli/github/non_null_github_action.hpp"
#include "cli/github/remote_failure.hpp"
#include "port/commit_sha.hpp"
#include "port/uri.hpp"
#include "util/instant.hpp"
#include "util/json_enum.hpp"
#include "util/json_record.hpp"
#include "util/value_type_mappings.hpp"

namespace ostrevane::cli::github {

// The kind of change of a commit's file; the constant names are GitHub's wire names.
enum class CommitFileStatus { added, modified, removed, renamed, copied, changed, unchanged };

constexpr auto jsonConstants(CommitFileStatus) {
  using enum CommitFileStatus;
  return util::constants<CommitFileStatus>({{added, "added"},
                                            {modified, "modified"},
                                            {removed, "removed"},
                                            {renamed, "renamed"},
                                            {copied, "copied"},
                                            {changed, "changed"},
                                            {unchanged, "unchanged"}});
}

// One changed file of a commit.
struct CommitFile {
  static constexpr std::string_view kName = "CommitFile";

  std::string filename;
  CommitFileStatus status;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("filename", &CommitFile::filename),
                      util::member("status", &CommitFile::status)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const CommitFile&) const = default;
};

// The git part of a commit.
struct CommitDetail {
  static constexpr std::string_view kName = "CommitDetail";

  std::string message;
  GitHubCommitUser author;
  GitHubCommitUser committer;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("message", &CommitDetail::message),
                      util::member("author", &CommitDetail::author),
                      util::member("committer", &CommitDetail::committer)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const CommitDetail&) const = default;
};

// Readable, but no record holds one.
struct CommitAuthor {
  static constexpr std::string_view kName = "CommitAuthor";

  util::Instant date;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("date", &CommitAuthor::date)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const CommitAuthor&) const = default;
};

// One commit, as GitHub answers "GET /repos/{owner}/{repo}/commits/{sha}". Every member is
// required: GitHub sends a null `author` or `committer` account when the commit's e-mail
// belongs to no account, and such a reply does not read (the commit event is left out). A JSON
// null among `files` is left out.
struct GitHubCommit {
  static constexpr std::string_view kName = "GitHubCommit";

  port::Uri html_url;
  port::Uri url;
  port::CommitSHA sha;
  GitHubSender author;
  GitHubSender committer;
  CommitDetail commit;
  std::vector<CommitFile> files;

  static constexpr auto jsonMembers() {
    return std::tuple{util::member("html_url", &GitHubCommit::html_url),
                      util::member("url", &GitHubCommit::url),
                      util::member("sha", &GitHubCommit::sha),
                      util::member("author", &GitHubCommit::author),
                      util::member("committer", &GitHubCommit::committer),
                      util::member("commit", &GitHubCommit::commit),
                      util::member("files", &GitHubCommit::files)};
  }

  std::string toString() const { return modelText(*this); }
  bool operator==(const GitHubCommit&) const = default;
};

using GitHubCommitJsonAdapter = util::JsonAdapter<GitHubCommit>;
using CommitDetailJsonAdapter = util::JsonAdapter<CommitDetail>;
using CommitFileJsonAdapter = util::JsonAdapter<CommitFile>;
using CommitFileStatusJsonAdapter = util::JsonAdapter<CommitFileStatus>;
using CommitAuthorJsonAdapter = util::JsonAdapter<CommitAuthor>;

// The call for one commit: GET "/repos/" + repoPath + "/commits/" + the SHA's text.
class GetCommit final : public NonNullGitHubAction<GitHubCommit> {
 public:
  GetCommit(std::string repoPath, port::CommitSHA commitSHA)
      : m_repoPath(std::move(repoPath)), m_commitSHA(std::move(commitSHA)) {}

  const std::string& repoPath() const noexcept { return m_repoPath; }
  const port::CommitSHA& commitSHA() const noexcept { return m_commitSHA; }

  GitHubRequest toRequest() const override;

  // "GetCommit(repoPath=acme/shop, commitSHA=abc123)"
  std::string toString() const;
  bool operator==(const GetCommit& other) const {
    return m_repoPath == other.m_repoPath && m_commitSHA == other.m_commitSHA;
  }

 private:
  std::string m_repoPath;
  port::CommitSHA m_commitSHA;
};

// The commit, or the remote failure of a status outside 200 to 299. A reply that does not
// decode into a commit throws the reader's error; the HTTP client's transport errors pass.
GitHubResult<GitHubCommit> getCommit(GitHubClient& client, const std::string& repoPath,
                                     const port::CommitSHA& sha);

}  // namespace ostrevane::cli::github

template <>
struct std::hash<ostrevane::cli::github::GetCommit> {
  std::size_t operator()(const ostrevane::cli::github::GetCommit& call) const noexcept;
};
