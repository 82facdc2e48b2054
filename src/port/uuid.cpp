/*
 * Converts UUIDs between their 36-character text and 16 raw bytes, and hashes those bytes for
 * unordered containers. Parsing and printing walk the bytes in the same order, so printing a
 * parsed UUID gives its text back in lower case.
 */
#include "port/uuid.hpp"

#include "text/ascii.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::port {

namespace {

constexpr bool isDashPosition(std::size_t i) noexcept {
  return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

Uuid Uuid::parse(std::string_view text) {
  const auto fail = [&] { throw InvalidArgument("Invalid UUID string: " + std::string(text)); };
  // With four positions reserved for dashes, this length leaves exactly 32 digits, so nibble / 2
  // stays below 16.
  if (text.size() != 36) {
    fail();
  }
  Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isDashPosition(i)) {
      if (text[i] != '-') fail();
      continue;
    }
    const int value = text::hexDigitValue(text[i]);
    if (value < 0) fail();
    auto& byte = bytes[nibble / 2];
    // The first digit of a pair sets the high half and the second fills the low half: "a7" gives
    // 0xA0, then 0xA7.
    byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
    ++nibble;
  }
  return Uuid(bytes);
}

Uuid Uuid::version4From(Bytes bytes) noexcept {
  // The mask clears the old bits first: 0xFF becomes 0x4F here and 0xBF in byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes);
}

std::string Uuid::toString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < m_bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[m_bytes[i] >> 4];
    out += kDigits[m_bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace ostrevane::port

std::size_t std::hash<ostrevane::port::Uuid>::operator()(
    const ostrevane::port::Uuid& uuid) const noexcept {
  // FNV-1a over the 16 bytes.
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t byte : uuid.bytes()) {
    h = (h ^ byte) * 1099511628211ull;
  }
  // Where size_t is narrower than 64 bits, only the low bits are kept.
  return static_cast<std::size_t>(h);
}
