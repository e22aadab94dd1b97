#include "sizing/Extended.h"

#include <cmath>

#include "app/AppError.h"

namespace {

template <typename Float>
Float Checked(Float result) {
    if (std::isnan(result)) throw MathError("Invalid floating point operation");
    if (std::isinf(result)) throw MathError("Floating point overflow");
    return result;
}

}  // namespace

Extended Multiply(Extended a, Extended b) { return Checked(a * b); }

double MultiplyDoubles(double a, double b) { return Checked(a * b); }

Extended Divide(Extended dividend, Extended divisor) {
    if (divisor == 0) {
        if (dividend == 0 || std::isnan(dividend))
            throw MathError("Invalid floating point operation");
        throw MathError("Floating point division by zero");
    }
    return Checked(dividend / divisor);
}

double ToDouble(Extended value) { return Checked(static_cast<double>(value)); }
