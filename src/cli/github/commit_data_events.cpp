/*
 * Turns one GitHub commit into a vector holding a single commit event. The data comes from two
 * places in the reply: the git detail supplies the timestamp, author and committer, while the
 * committer's account supplies the pusher and avatar base. Files are first sorted into three lists
 * by status, then moved into the event, and source details are merged in last.
 */
#include "cli/github/commit_data_events.hpp"

#include "core/api_uris.hpp"
#include "core/commit_pusher.hpp"
#include "core/commit_user.hpp"
#include "data/attributes/git_attributes.hpp"
#include "data/attributes/source_attributes.hpp"
#include "data/builders/commit.hpp"

namespace ostrevane::cli::github {

namespace {

core::CommitUser commitUser(const GitHubCommitUser& user) {
  return core::CommitUser(user.username, user.name, user.email);
}

}  // namespace

std::vector<data::DataEvent> CommitDataEvents::dataEvents(const GitHubCommit& commit,
                                                          const std::string& repoPath,
                                                          const port::CommitRef& ref,
                                                          std::int64_t fallbackTimestamp,
                                                          port::OstrevaneRandoms& randoms) {
  // Each base is derived from its own address, since GitHub serves its API, web pages and avatars
  // from different hosts.
  const port::Uri apiBase = core::asBaseUri(commit.url);
  const port::Uri publicBase = core::asBaseUri(commit.html_url);
  const port::Uri avatarBase = core::asBaseUri(commit.committer.avatar_url);

  const GitHubCommitUser& gitCommitter = commit.commit.committer;
  // The date is optional in the git detail; when present it is converted to epoch milliseconds, so
  // the fallback should be in that unit too.
  const std::int64_t timestamp =
      gitCommitter.date ? gitCommitter.date->toEpochMilli() : fallbackTimestamp;

  std::vector<std::string> added;
  std::vector<std::string> removed;
  std::vector<std::string> modified;
  for (const CommitFile& file : commit.files) {
    switch (file.status) {
      case CommitFileStatus::added:
        added.push_back(file.filename);
        break;
      case CommitFileStatus::removed:
        removed.push_back(file.filename);
        break;
      // A renamed file is listed under its `filename` alone; CommitFile keeps no earlier name, so
      // nothing is added to `removed` for it.
      case CommitFileStatus::modified:
      case CommitFileStatus::renamed:
      case CommitFileStatus::copied:
        modified.push_back(file.filename);
        break;
      case CommitFileStatus::changed:
      case CommitFileStatus::unchanged:
        break;
    }
  }

  const GitHubSender& account = commit.committer;
  core::CommitPusher pusher(account.login, account.login, account.email, account.html_url,
                            account.avatar_url);

  // The path is set on a copy of the public base; the text form puts the "/" after the
  // authority.
  port::Uri::Components treeLink = publicBase.components();
  // With repoPath "acme/shop" and ref "main" the path becomes "acme/shop/tree/main", without a
  // leading slash. Assigning it replaces whatever path the base had.
  treeLink.path = repoPath + "/tree/" + ref.value();
  const port::Uri refUrl(std::move(treeLink));

  // The id is drawn from `randoms`, so the caller's source decides it. The lists and the pusher
  // are moved from here and must not be read afterwards.
  const data::DataEvent event = data::builders::Commit(
      port::random(data::DataEventId::factory(), randoms), timestamp, commit.sha, ref,
      commit.commit.message, std::move(added), std::move(removed), std::move(modified),
      commitUser(gitCommitter), commitUser(commit.commit.author), std::move(pusher),
      commit.html_url, refUrl);
  const data::attributes::GitAttributes git(apiBase, publicBase, avatarBase);
  const data::attributes::SourceAttributes source(
      data::attributes::DataEventSourceType::gitHubAction(), commit.html_url);
  return {data::with(event, git, source)};
}

}  // namespace ostrevane::cli::github
