#pragma once

#include <string>

#include "port/decimal.hpp"

namespace ostrevane::util {

// A double as the JVM writes it (Double.toString), the form the service and the generic
// JSON values show: the shortest decimal that reads back as the same number, with at least
// two digits (where one would do, the two-digit decimal nearest to the value: 4.9E-324, not
// 5.0E-324); plain for magnitudes from 10^-3 up to below 10^7 ("81.0", "0.001"), otherwise
// one digit, a point, at least one more digit, "E" and the exponent ("1.0E7", "1.0E-4").
// Zero gives "0.0" or "-0.0"; "NaN", "Infinity" and "-Infinity" for the other values.
std::string doubleText(double value);

// The decimal written by doubleText(value), with exactly that text's digits and scale: 100
// gives digits 1000 scale 1 ("100.0"), 1e7 digits 10 scale -6 ("1.0E+7" as a decimal).
// Negative zero gives 0.0. NaN and the infinities have no decimal: NumberFormat "Character N
// is neither a decimal digit number, decimal point, nor "e" notation exponential mark." ("I"
// for an infinity), the text the service's own decimal reader gives for them.
port::Decimal decimalOf(double value);

}  // namespace ostrevane::util
