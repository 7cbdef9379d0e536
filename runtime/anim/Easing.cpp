/*
 * Each curve turns t into a fraction of d, shapes it, then scales by c and adds b. No state is
 * kept and t is not clamped; d must not be zero.
 */
#include "runtime/anim/Easing.h"

#include <cmath>
#include <numbers>

namespace rt::ease {

double linear(double t, double b, double c, double d) { return c * t / d + b; }

double strongIn(double t, double b, double c, double d) {
    t /= d;
    return c * t * t * t * t * t + b;
}

double strongOut(double t, double b, double c, double d) {
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}

double strongInOut(double t, double b, double c, double d) {
    t /= d / 2;
    // The halves meet at t = 1: the second starts from -1 and gives c / 2 * (-1 + 2) = c / 2.
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

double elasticInOut(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    t /= d / 2;
    if (t == 2) return b + c;
    if (p == 0) p = d * (0.3 * 1.5);
    double s;
    // Here a takes c's sign and s is a quarter period. Otherwise a >= |c| keeps asin's argument
    // within -1 to 1. Either way wave is -c / a at the midpoint, so both halves give b + c / 2.
    if (a == 0 || a < std::fabs(c)) {
        a = c;
        s = p / 4;
    } else {
        s = p / (2 * std::numbers::pi) * std::asin(c / a);
    }
    t -= 1;
    const double wave = std::sin((t * d - s) * (2 * std::numbers::pi) / p);
    if (t < 0) return -0.5 * (a * std::pow(2, 10 * t) * wave) + b;
    return a * std::pow(2, -10 * t) * wave * 0.5 + c + b;
}

double elasticInOut(double t, double b, double c, double d, double a) { return elasticInOut(t, b, c, d, a, 0); }

double elasticInOut(double t, double b, double c, double d) { return elasticInOut(t, b, c, d, 0, 0); }

}  // namespace rt::ease
