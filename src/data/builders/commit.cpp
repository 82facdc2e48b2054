/*
 * Flattens a commit, its file lists and the three people around it into the attributes of one
 * DataEvent. The committer, author and pusher objects are taken apart here through their
 * accessors, so the event holds only their single fields and not the objects.
 */
#include "data/builders/commit.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::builders {

using Keys = attributes::DataEventAttributeKeys;

// Neighbouring parameters share types: the three file lists, committer and author, url and refUrl.
// Swapped arguments still compile and end up under the wrong keys, so callers must keep the order
// added, removed, modified, then committer before author.
DataEvent Commit(DataEventId id, std::int64_t timestamp, port::CommitSHA sha, port::CommitRef ref,
                 std::string message, std::vector<std::string> added,
                 std::vector<std::string> removed, std::vector<std::string> modified,
                 core::CommitUser committer, core::CommitUser author, core::CommitPusher pusher,
                 std::optional<port::Uri> url, std::optional<port::Uri> refUrl) {
  // Only the pusher adds a url and an avatar URL to the name, username and email that all three
  // people have.
  return DataEvent(DataEventType::commit(), std::move(id), timestamp, DataEventStatus::successful,
                   std::nullopt,
                   attributes::attributes({
                       Keys::COMMIT_SHA.of(sha),
                       Keys::COMMIT_REF.of(ref),
                       Keys::COMMIT_MESSAGE.of(message),
                       Keys::COMMIT_ADDED_FILES.of(added),
                       Keys::COMMIT_REMOVED_FILES.of(removed),
                       Keys::COMMIT_MODIFIED_FILES.of(modified),
                       Keys::COMMIT_COMMITER_NAME.of(committer.name()),
                       Keys::COMMIT_COMMITER_USERNAME.of(committer.username()),
                       Keys::COMMIT_COMMITER_EMAIL.of(committer.email()),
                       Keys::COMMIT_AUTHOR_NAME.of(author.name()),
                       Keys::COMMIT_AUTHOR_USERNAME.of(author.username()),
                       Keys::COMMIT_AUTHOR_EMAIL.of(author.email()),
                       Keys::COMMIT_PUSHER_NAME.of(pusher.name()),
                       Keys::COMMIT_PUSHER_USERNAME.of(pusher.username()),
                       Keys::COMMIT_PUSHER_EMAIL.of(pusher.email()),
                       Keys::COMMIT_PUSHER_URL.of(pusher.url()),
                       Keys::COMMIT_PUSHER_AVATAR_URL.of(pusher.avatarUrl()),
                       Keys::COMMIT_URL.of(url),
                       Keys::COMMIT_REF_URL.of(refUrl),
                   }));
}

}  // namespace ostrevane::data::builders
