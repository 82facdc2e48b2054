#pragma once

#include <string>

namespace ostrevane::cli::util {

// The text form the service expects for a floating-point value (the JVM's rule): the
// shortest decimal that reads back as the same number, always with a fraction; plain for
// magnitudes from 10^-3 up to below 10^7 ("81.0", "0.001"), otherwise one digit, a point,
// at least one more digit, "E" and the exponent ("1.0E7", "1.0E-4"). Zero gives "0.0" or
// "-0.0"; "NaN", "Infinity" and "-Infinity" for the other values.
std::string doubleText(double value);

// The digits and decimal exponent of the shortest text of a finite `value`: the value is
// (sign) 0.d1d2d3... * 10^(exponent + 1), i.e. d1.d2d3... * 10^exponent. Zero gives "0", 0.
struct ShortestDecimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};
ShortestDecimal shortestDecimal(double value);

}  // namespace ostrevane::cli::util
