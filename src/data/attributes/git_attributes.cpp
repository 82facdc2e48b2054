/*
 * Writes a git group's URLs as attribute entries and hashes the group from their text forms.
 */
#include "data/attributes/git_attributes.hpp"

#include <functional>
#include <string>

namespace ostrevane::data::attributes {

AttributeMap GitAttributes::toAttributeMap() const {
  return attributes({API_BASE_URL.of(m_apiBaseUrl), PUBLIC_BASE_URL.of(m_publicBaseUrl),
                     AVATAR_BASE_URL.of(m_avatarBaseUrl)});
}

std::size_t hashValue(const GitAttributes& group) {
  std::hash<std::string> hash;
  std::size_t h = hash(group.apiBaseUrl().toString());
  // Multiplying by 31 makes the order count: hashes 2 and 3 with no avatar give 2 * 31 + 3 = 65,
  // then 65 * 31 + 0 = 2015.
  h = h * 31 + hash(group.publicBaseUrl().toString());
  return h * 31 + (group.avatarBaseUrl() ? hash(group.avatarBaseUrl()->toString()) : 0);
}

}  // namespace ostrevane::data::attributes
