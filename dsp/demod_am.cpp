// AM reception: the value is the strength of the tone in the 18 samples up
// to the read position, three times their mean absolute deviation about
// their own mean (so a DC offset does not count), clipped at 255.
#include "dsp/demod.h"

#include "dsp/rxblock.h"

enum { AM_WINDOW = 18 };

static HOT_INLINE uint8_t am_value(int32_t d, int32_t k)
{
    int32_t v = (d * 3) / k;
    if (v > 255)
        v = 255;
    return (uint8_t)v;
}

// Sum of the magnitudes of the window's samples about their mean.  The
// difference and magnitude are 16-bit: with 16-bit samples a swing of more
// than 32767 about the mean wraps (a magnitude of 32768 stays -32768), so the
// input level must leave that headroom.  The window is short and fixed, so
// both loops are unrolled.
template <typename Sample> static HOT_INLINE int32_t window_deviation(const Sample *x)
{
    int32_t s = 0;
#pragma GCC unroll 18
    for (int16_t i = 0; i < AM_WINDOW; i++)
        s += x[i];
    int32_t m = s / AM_WINDOW;
    int32_t d = 0;
#pragma GCC unroll 18
    for (int16_t i = 0; i < AM_WINDOW; i++) {
        int16_t diff = (int16_t)(x[i] - m);
        int16_t mag = (int16_t)(diff < 0 ? -diff : diff);
        d += mag;
    }
    return d;
}

static HOT_INLINE uint8_t am8_at(int16_t loc)
{
    return am_value(window_deviation(rxblock8 + loc - (AM_WINDOW - 1)), AM_WINDOW);
}

static HOT_INLINE uint8_t am16_at(int16_t loc)
{
    // 16-bit samples count 1/256 of an 8-bit step.
    return am_value(window_deviation(rxblock16 + loc - (AM_WINDOW - 1)),
                    (int32_t)AM_WINDOW * 256);
}

void demodsample_am8(void)
{
    currentvalue = am8_at(currentloc);
}

void demodsample_am16(void)
{
    currentvalue = am16_at(currentloc);
}

void demodam8(void)
{
    bind_rxblock8();
    rx_walk(am8_at);
}

void demodam16(void)
{
    bind_rxblock16();
    rx_walk(am16_at);
}
