#include "port/uri.hpp"

#include <limits>

#include "text/error_kinds.hpp"
#include "text/lines.hpp"
#include "text/whitespace.hpp"

namespace ostrevane::port {

namespace {

struct HostPort {
  std::string_view host;
  std::optional<std::string_view> portDigits;
};

// host [":" digits] with a non-empty host free of ":" and at least one ASCII digit.
std::optional<HostPort> readHostPort(std::string_view text) {
  const std::size_t colon = text.find(':');
  HostPort result{text.substr(0, colon), std::nullopt};
  if (result.host.empty()) {
    return std::nullopt;
  }
  if (colon == std::string_view::npos) {
    return result;
  }
  const std::string_view digits = text.substr(colon + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  result.portDigits = digits;
  return result;
}

std::optional<std::int32_t> toPort(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
  }
  return static_cast<std::int32_t>(value);
}

// Failure messages repeat the text they reject; user information ("user:secret@") is shown as
// "***@" so that a password given in a URI never reaches the terminal.
std::string maskedAuthority(std::string_view authority) {
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) {
    return std::string(authority);
  }
  return "***" + std::string(authority.substr(at));
}

void readAuthority(std::string_view authority, Uri::Components& components) {
  const auto fail = [&] {
    throw InvalidArgument("Invalid authority: " + maskedAuthority(authority));
  };
  // The user information, when there is one, is everything before the first "@"; when the
  // rest is no host[:port], the whole authority is tried as host[:port] (a host may hold "@").
  std::optional<HostPort> hostPort;
  const std::size_t at = authority.find('@');
  if (at != std::string_view::npos && at > 0) {
    hostPort = readHostPort(authority.substr(at + 1));
    if (hostPort) {
      components.userInfo = std::string(authority.substr(0, at));
    }
  }
  if (!hostPort) {
    hostPort = readHostPort(authority);
  }
  if (!hostPort) {
    fail();
  }
  components.host = std::string(hostPort->host);
  if (hostPort->portDigits) {
    // A port beyond 32 bits would otherwise be dropped and the default port used instead.
    components.port = toPort(*hostPort->portDigits);
    if (!components.port) {
      fail();
    }
  }
}

}  // namespace

Uri Uri::of(std::string_view text) {
  Components components;
  std::size_t pos = 0;
  const std::size_t schemeEnd = text.find_first_of(":/?#");
  if (schemeEnd != std::string_view::npos && schemeEnd > 0 && text[schemeEnd] == ':') {
    components.scheme = std::string(text.substr(0, schemeEnd));
    pos = schemeEnd + 1;
  }
  std::optional<std::string_view> authority;
  if (text.substr(pos, 2) == "//") {
    const std::size_t end = std::min(text.find_first_of("/?#", pos + 2), text.size());
    authority = text.substr(pos + 2, end - pos - 2);
    pos = end;
  }
  const std::size_t pathEnd = std::min(text.find_first_of("?#", pos), text.size());
  components.path = std::string(text.substr(pos, pathEnd - pos));
  pos = pathEnd;
  if (pos < text.size() && text[pos] == '?') {
    const std::size_t end = std::min(text.find('#', pos + 1), text.size());
    components.query = std::string(text.substr(pos + 1, end - pos - 1));
    pos = end;
  }
  if (pos < text.size()) {
    const std::string_view fragment = text.substr(pos + 1);
    // "." of the splitting expression matches no line terminator.
    if (text::holdsLineTerminator(fragment)) {
      std::string shown(text);
      if (authority) {
        const auto start = static_cast<std::size_t>(authority->data() - text.data());
        shown = std::string(text.substr(0, start)) + maskedAuthority(*authority) +
                std::string(text.substr(start + authority->size()));
      }
      throw InvalidArgument("Invalid Uri: " + shown);
    }
    components.fragment = std::string(fragment);
  }
  if (authority && !text::isBlank(*authority)) {
    readAuthority(*authority, components);
  }
  return Uri(std::move(components));
}

std::string Uri::authority() const {
  std::string out;
  if (m_components.userInfo) {
    out += *m_components.userInfo;
    out += '@';
  }
  if (m_components.host) {
    out += *m_components.host;
  }
  if (m_components.port) {
    out += ':';
    out += std::to_string(*m_components.port);
  }
  return out;
}

std::string Uri::toString() const {
  std::string out;
  if (m_components.scheme && !text::isBlank(*m_components.scheme)) {
    out += *m_components.scheme;
    out += ':';
  }
  const std::string auth = authority();
  const bool withAuthority = !text::isBlank(auth);
  if (withAuthority) {
    out += "//";
    out += auth;
  }
  const std::string& path = m_components.path;
  if (withAuthority && !path.empty() && path.front() != '/') {
    out += '/';
  }
  if (!withAuthority && path.rfind("//", 0) == 0) {
    // An empty authority, or the path's first segment would read back as one ("https:////x").
    out += "//";
  }
  out += path;
  if (m_components.query && !text::isBlank(*m_components.query)) {
    out += '?';
    out += *m_components.query;
  }
  if (m_components.fragment && !text::isBlank(*m_components.fragment)) {
    out += '#';
    out += *m_components.fragment;
  }
  return out;
}

}  // namespace ostrevane::port
