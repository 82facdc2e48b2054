#pragma once

#include <string>

namespace ostrevane::util {

// A double as the JVM writes it (Double.toString), the form the service and the generic
// JSON values show: the shortest decimal that reads back as the same number, with at least
// two digits (where one would do, the two-digit decimal nearest to the value: 4.9E-324, not
// 5.0E-324); plain for magnitudes from 10^-3 up to below 10^7 ("81.0", "0.001"), otherwise
// one digit, a point, at least one more digit, "E" and the exponent ("1.0E7", "1.0E-4").
// Zero gives "0.0" or "-0.0"; "NaN", "Infinity" and "-Infinity" for the other values.
std::string doubleText(double value);

}  // namespace ostrevane::util
