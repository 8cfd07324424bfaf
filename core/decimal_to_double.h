// The double nearest to a decimal, for the decimals frames carry. Pure.
#pragma once

#include <cstdint>

namespace orvinta::stream {

// Sets `out` to digits * 10^exponent rounded to the nearest double (ties to
// even), as a correctly rounding parser does. Returns false, leaving `out`
// alone, where this quick form does not reach: powers of ten beyond 10^22 or
// below 10^-22, or more than 2^53 in `digits` with a positive exponent.
bool decimal_to_double(std::uint64_t digits, int exponent, double& out);

}  // namespace orvinta::stream
