#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ostrevane::port {

// A 128-bit UUID held as 16 bytes, the first byte most significant.
class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil UUID.
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : m_bytes(bytes) {}

  // Reads the standard form: five groups of 8, 4, 4, 4 and 12 hexadecimal digits (either
  // case) separated by "-". Throws InvalidArgument "Invalid UUID string: " + text otherwise.
  static Uuid parse(std::string_view text);

  // The 16 bytes made a version-4 (random) UUID: byte 6's high four bits become 0100,
  // byte 8's high two bits 10.
  static Uuid version4From(Bytes bytes) noexcept;

  const Bytes& bytes() const noexcept { return m_bytes; }
  // The version number (high four bits of byte 6).
  int version() const noexcept { return m_bytes[6] >> 4; }

  // The canonical form: 36 characters, lower-case hexadecimal in groups of 8-4-4-4-12.
  std::string toString() const;

  auto operator<=>(const Uuid&) const = default;

 private:
  Bytes m_bytes{};
};

}  // namespace ostrevane::port

template <>
struct std::hash<ostrevane::port::Uuid> {
  std::size_t operator()(const ostrevane::port::Uuid& uuid) const noexcept;
};
