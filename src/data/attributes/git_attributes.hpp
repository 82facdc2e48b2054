/*
 * Holds the base URLs of a git host as parsed values, beside the typed keys that store them. Two
 * are required and the avatar one may be absent, both in the constructor and in the form of the
 * keys. toAttributeMap converts the fields to entries, and the same keys read them back.
 */
#pragma once

#include <cstddef>
#include <optional>

#include "data/attributes/attribute_conversions.hpp"
#include "data/attributes/data_event_attributes.hpp"
#include "port/uri.hpp"

namespace ostrevane::data::attributes {

// Which git hosting service the run belongs to.
class GitAttributes final : public DataEventAttributes {
 public:
  // The wire names put "base" first, unlike the C++ names, so one cannot be derived from the
  // other.
  static constexpr RequiredLens<port::Uri> API_BASE_URL{"git.baseApiUrl", kUriConversion};
  static constexpr RequiredLens<port::Uri> PUBLIC_BASE_URL{"git.basePublicUrl", kUriConversion};
  static constexpr OptionalLens<port::Uri> AVATAR_BASE_URL{"git.baseAvatarUrl", kUriConversion};

  // The first two parameters share a type, so swapping the API and public URLs would still
  // compile.
  GitAttributes(port::Uri apiBaseUrl, port::Uri publicBaseUrl,
                std::optional<port::Uri> avatarBaseUrl = std::nullopt)
      : m_apiBaseUrl(std::move(apiBaseUrl)),
        m_publicBaseUrl(std::move(publicBaseUrl)),
        m_avatarBaseUrl(std::move(avatarBaseUrl)) {}

  const port::Uri& apiBaseUrl() const noexcept { return m_apiBaseUrl; }
  const port::Uri& publicBaseUrl() const noexcept { return m_publicBaseUrl; }
  const std::optional<port::Uri>& avatarBaseUrl() const noexcept { return m_avatarBaseUrl; }

  // "git.baseApiUrl", "git.basePublicUrl", then "git.baseAvatarUrl" when present.
  AttributeMap toAttributeMap() const override;

  // Two groups that both lack an avatar URL match on that field; one with and one without do not.
  friend bool operator==(const GitAttributes& a, const GitAttributes& b) {
    return a.m_apiBaseUrl == b.m_apiBaseUrl && a.m_publicBaseUrl == b.m_publicBaseUrl &&
           a.m_avatarBaseUrl == b.m_avatarBaseUrl;
  }

 private:
  port::Uri m_apiBaseUrl;
  port::Uri m_publicBaseUrl;
  std::optional<port::Uri> m_avatarBaseUrl;
};

std::size_t hashValue(const GitAttributes& group);

}  // namespace ostrevane::data::attributes
