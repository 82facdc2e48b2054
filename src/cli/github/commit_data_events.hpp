#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/github/get_commit.hpp"
#include "data/data_event.hpp"
#include "port/commit_ref.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::github {

// The commit event of a commit that GitHub reported.
struct CommitDataEvents {
  // One "commit" event at the git committer's date, else at `fallbackTimestamp`, with the
  // commit's sha, `ref`, message and files (added; removed; modified, renamed and copied; the
  // others in no list), committer and author from the git detail, the pusher from the
  // committer account (its login as username and name), the commit's html_url and the link
  // "<public base>/<repoPath>/tree/<ref>". Merged with GitAttributes (bases of the commit's
  // url and html_url and of the committer account's avatar_url), then SourceAttributes
  // (GitHubAction, the commit's html_url).
  static std::vector<data::DataEvent> dataEvents(const GitHubCommit& commit,
                                                 const std::string& repoPath,
                                                 const port::CommitRef& ref,
                                                 std::int64_t fallbackTimestamp,
                                                 port::OstrevaneRandoms& randoms);
};

}  // namespace ostrevane::cli::github
