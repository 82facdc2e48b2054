/*
 * Checks a commit by handing its keys to the shared `validateKeys`, from the hash and ref through
 * the file lists to the people involved. Reading stops at the first failure, so a bad hash is
 * reported even if the author is bad too.
 */
#include "data/validators/commit_validator.hpp"

#include "data/attributes/data_event_attribute_keys.hpp"

namespace ostrevane::data::validators {

using Keys = attributes::DataEventAttributeKeys;

const CommitValidator& CommitValidator::instance() {
  static const CommitValidator kInstance;
  return kInstance;
}

ValidationResult CommitValidator::validate(const DataEvent& event) const {
  return validateKeys(
      event, Keys::COMMIT_SHA, Keys::COMMIT_REF, Keys::COMMIT_MESSAGE, Keys::COMMIT_ADDED_FILES,
      Keys::COMMIT_REMOVED_FILES, Keys::COMMIT_MODIFIED_FILES, Keys::COMMIT_AUTHOR_NAME,
      Keys::COMMIT_AUTHOR_USERNAME, Keys::COMMIT_AUTHOR_EMAIL, Keys::COMMIT_COMMITER_NAME,
      Keys::COMMIT_COMMITER_USERNAME, Keys::COMMIT_COMMITER_EMAIL, Keys::COMMIT_PUSHER_NAME,
      Keys::COMMIT_PUSHER_USERNAME, Keys::COMMIT_PUSHER_EMAIL);
}

}  // namespace ostrevane::data::validators
