// Square root and decibels by plain steps: these are few, and foreground.
#include "check/numbers.h"

double square_root(double v)
{
    if (v <= 0)
        return 0;
    // Newton's steps from above, until they no longer go down.
    double r = v > 1 ? v : 1;
    for (int k = 0; k < 2000; k++) {
        double next = (r + v / r) / 2;
        if (next >= r)
            break;
        r = next;
    }
    return r;
}

double decibels(double ratio)
{
    const double LN2 = 0.69314718055994530942;
    const double LN10 = 2.30258509299404568402;
    // ratio = m * 2^k with m in [1, 2); ln m = 2 atanh((m - 1) / (m + 1)).
    int k = 0;
    for (; ratio >= 2 && k < 2000; k++)
        ratio /= 2;
    for (; ratio < 1 && k > -2000; k--)
        ratio *= 2;
    double z = (ratio - 1) / (ratio + 1);
    double z2 = z * z;
    double term = z;
    double sum = 0;
    for (int n = 1; n < 60; n += 2) {
        sum += term / n;
        term *= z2;
    }
    double ln = 2 * sum + k * LN2;
    return 20 * ln / LN10;
}
