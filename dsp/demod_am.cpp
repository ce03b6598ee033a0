// AM reception: the value is the strength of the tone in the 18 samples up
// to the read position, three times their mean absolute deviation about
// their own mean (so a DC offset does not count), clipped at 255.
#include "dsp/demod.h"

#include "dsp/rxblock.h"

enum { AM_WINDOW = 18 };

static void store_am(int32_t d, int32_t k)
{
    int32_t v = (d * 3) / k;
    if (v > 255)
        v = 255;
    currentvalue = (uint8_t)v;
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

void demodsample_am8(void)
{
    store_am(window_deviation(rxblock8 + currentloc - (AM_WINDOW - 1)), AM_WINDOW);
}

void demodsample_am16(void)
{
    // 16-bit samples count 1/256 of an 8-bit step.
    store_am(window_deviation(rxblock16 + currentloc - (AM_WINDOW - 1)),
             (int32_t)AM_WINDOW * 256);
}

void demodam8(void)
{
    bind_rxblock8();
    rx_walk_block(demodsample_am8);
}

void demodam16(void)
{
    bind_rxblock16();
    rx_walk_block(demodsample_am16);
}
