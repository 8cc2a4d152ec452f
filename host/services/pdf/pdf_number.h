// Numbers as PDF content and object syntax accepts them.
#pragma once

#include <string>

namespace kest {

// Plain decimal notation with at most four decimals (a ten-thousandth of a point
// is far below what any device shows), no exponent, no locale, never "-0".
// The value must be finite.
std::string pdf_number(double value);

}  // namespace kest
