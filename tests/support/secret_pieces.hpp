#pragma once

// Test helper: whether a text shows a piece of a secret, such as a reply body quoting the token
// that a cut has split.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrevane::testing {

// The least run of a secret's characters that counts as showing it.
inline constexpr std::size_t kSecretPieceLength = 8;

// The first run of kSecretPieceLength consecutive characters of `secret` that `text` holds, or
// nullopt when it holds none.
inline std::optional<std::string> pieceOfSecretIn(std::string_view text, std::string_view secret) {
  for (std::size_t at = 0; at + kSecretPieceLength <= secret.size(); ++at) {
    const std::string_view piece = secret.substr(at, kSecretPieceLength);
    if (text.find(piece) != std::string_view::npos) {
      return std::string(piece);
    }
  }
  return std::nullopt;
}

}  // namespace ostrevane::testing
