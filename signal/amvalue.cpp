// The AM window value in C++ (the DOS build has it in assembly).
#include "signal/amvalue.h"

static uint8_t am_value(int32_t d, int32_t k)
{
    int32_t v = (d * AM_GAIN) / k;
    if (v > AM_VALUE_MAX)
        v = AM_VALUE_MAX;
    return (uint8_t)v;
}

// Sum of the magnitudes of the window's samples about their mean.  The
// difference and magnitude are 16-bit: with 16-bit samples a swing of more
// than 32767 about the mean wraps (a magnitude of 32768 stays -32768), so the
// input level must leave that headroom.
template <typename Sample> static int32_t window_deviation(const Sample *x)
{
    int32_t s = 0;
    for (int16_t i = 0; i < AM_WINDOW; i++)
        s += x[i];
    int32_t m = s / AM_WINDOW;
    int32_t d = 0;
    for (int16_t i = 0; i < AM_WINDOW; i++) {
        int16_t diff = (int16_t)(x[i] - m);
        int16_t mag = (int16_t)(diff < 0 ? -diff : diff);
        d += mag;
    }
    return d;
}

uint8_t am_value8(const uint8_t *window)
{
    return am_value(window_deviation(window), AM_WINDOW);
}

uint8_t am_value16(const int16_t *window)
{
    return am_value(window_deviation(window), (int32_t)AM_WINDOW * AM16_STEP);
}
