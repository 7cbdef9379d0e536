// Easing curves with Penner's published formulas, in double precision. Every curve takes the time t
// from 0 to the duration d, the begin value b and the change c, and gives b at t = 0 and b + c at t = d.
#pragma once

namespace rt {

using Easing = double (*)(double t, double b, double c, double d);

namespace ease {

double linear(double t, double b, double c, double d);

// The "strong" curves are the quintic ones.
double strongIn(double t, double b, double c, double d);
double strongOut(double t, double b, double c, double d);
double strongInOut(double t, double b, double c, double d);

// Elastic ease-in-out with amplitude a and period p; 0 for either picks the defaults (a = |c|,
// p = d * 0.45). The four-argument form has the defaults and converts to Easing, so
// `Easing e = ease::elasticInOut;` and passing `ease::elasticInOut` where an Easing is wanted both work.
double elasticInOut(double t, double b, double c, double d, double a, double p);
double elasticInOut(double t, double b, double c, double d, double a);
double elasticInOut(double t, double b, double c, double d);

}  // namespace ease
}  // namespace rt
