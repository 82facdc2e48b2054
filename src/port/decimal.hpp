#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrevane::port {

// An arbitrary-precision decimal number: an unscaled integer (sign and decimal digits)
// times ten to the power minus `scale`. No arithmetic; equality is over digits, sign and
// scale, so 1.5 and 1.50 differ.
class Decimal {
 public:
  // Zero with scale 0.
  Decimal() = default;
  Decimal(std::int64_t unscaled, std::int32_t scale);

  // Reads [+-] digits [. digits] [(e|E) [+-] digits] with at least one digit before the
  // exponent (".5" and "5." are numbers). The scale is the count of fraction digits minus the
  // exponent. Throws NumberFormat for any other text and for a scale beyond 32 bits.
  static Decimal parse(std::string_view text);

  // -1, 0 or 1.
  int signum() const noexcept;
  // Digits of the unscaled value's magnitude, no leading zeros ("0" for zero).
  const std::string& unscaledDigits() const noexcept { return m_digits; }
  std::int32_t scale() const noexcept { return m_scale; }
  // Count of unscaled digits (1 for zero).
  std::size_t precision() const noexcept { return m_digits.size(); }

  // The to-scientific-string form of the General Decimal Arithmetic specification:
  // 1.50, 0.0015, 1E+3, 1.23E+4, 1.5E-7, 0E-10.
  std::string toString() const;

  // Without exponent: 1E+3 gives 1000, 1.5E-7 gives 0.00000015; zero with a negative scale
  // gives 0. The text grows with |scale| (up to 2^31 digits).
  std::string toPlainString() const;

  bool operator==(const Decimal&) const = default;

 private:
  Decimal(bool negative, std::string digits, std::int32_t scale);

  bool m_negative = false;
  std::string m_digits = "0";
  std::int32_t m_scale = 0;
};

}  // namespace ostrevane::port
