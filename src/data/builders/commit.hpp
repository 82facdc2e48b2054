#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/commit_pusher.hpp"
#include "core/commit_user.hpp"
#include "data/data_event.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/uri.hpp"

namespace ostrevane::data::builders {

// A "commit" event, status successful, without "event.relatedTo". Attributes: "commit.sha",
// "commit.ref", "commit.message", the added, removed and modified file lists (one file under
// the plain key, more under key[0]…, none when empty), then committer, author and pusher
// (name, then username, email and for the pusher url and avatarUrl when present), last
// "commit.url" and "commit.refUrl" when given. The wire keys spell "commiter".
DataEvent Commit(DataEventId id, std::int64_t timestamp, port::CommitSHA sha, port::CommitRef ref,
                 std::string message, std::vector<std::string> added,
                 std::vector<std::string> removed, std::vector<std::string> modified,
                 core::CommitUser committer, core::CommitUser author, core::CommitPusher pusher,
                 std::optional<port::Uri> url = std::nullopt,
                 std::optional<port::Uri> refUrl = std::nullopt);

}  // namespace ostrevane::data::builders
