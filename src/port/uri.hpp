#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrevane::port {

// A URI split into the components of RFC 3986. Equality is over all components.
class Uri {
 public:
  struct Components {
    std::optional<std::string> scheme;
    std::optional<std::string> userInfo;
    std::optional<std::string> host;
    std::optional<std::int32_t> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool operator==(const Components&) const = default;
  };

  // Splits `text` as RFC 3986 appendix B does (every part optional; the fragment may not
  // hold a line break) and, when the authority is not blank, reads it as
  // [userInfo "@"] host [":" port digits]. Throws InvalidArgument "Invalid Uri: " + text,
  // or "Invalid authority: " + authority (also for a port beyond the signed 32-bit range).
  static Uri of(std::string_view text);

  // Takes the components as they are, unchecked (for URIs that code composes).
  explicit Uri(Components components) : m_components(std::move(components)) {}

  const std::optional<std::string>& scheme() const noexcept { return m_components.scheme; }
  const std::optional<std::string>& userInfo() const noexcept { return m_components.userInfo; }
  const std::optional<std::string>& host() const noexcept { return m_components.host; }
  std::optional<std::int32_t> port() const noexcept { return m_components.port; }
  const std::string& path() const noexcept { return m_components.path; }
  const std::optional<std::string>& query() const noexcept { return m_components.query; }
  const std::optional<std::string>& fragment() const noexcept { return m_components.fragment; }
  const Components& components() const noexcept { return m_components; }

  // The authority as written: [userInfo "@"] host [":" port], the parts that are present.
  std::string authority() const;

  // Recomposed as RFC 3986 section 5.3 does: scheme ":" (scheme not blank), "//" authority
  // (authority not blank), the path (a "/" put in front when an authority was written and a
  // non-empty path does not begin with one; "//" alone when no authority was written and the
  // path begins with "//"), "?" query and "#" fragment (each not blank). The text reads back
  // as a URI with the same text.
  // The user information is part of it: mask it before showing the text to anyone.
  std::string toString() const;

  bool operator==(const Uri&) const = default;

 private:
  Components m_components;
};

}  // namespace ostrevane::port
