// Zero-crossing FM reception (8-bit): the tone's frequency from the zero
// crossings in the 50 samples up to the read position.  A side of the zero
// line counts only after three samples in a row, so noise around the line
// makes no crossings; the newest and the oldest crossing are placed to a
// hundredth of a sample by linear interpolation.
#include "dsp/demod.h"

#include "config/calib.h"
#include "dsp/rxblock.h"

enum { FM_SCAN = 50, ZERO_LINE = 128 };

// Where the line through a (old side) and b (new side) meets the zero line,
// in hundredths of the interval from a towards b.
static int32_t crossing_fraction(int16_t a, int16_t b)
{
    return ((int32_t)100 * (a - ZERO_LINE)) / (a - b);
}

int16_t fm8_frequency(void)
{
    // x[-k] is the sample k steps back from the read position.
    const uint8_t *x = rxblock8 + currentloc;
    int16_t sign = 0, prevsign = 0;
    int16_t above = 0, below = 0;
    int32_t first = 0;  // newest crossing, hundredths back; 0: none yet
    int16_t last = 0;   // scan step of the oldest crossing
    int16_t crossings = 0;

    for (int16_t k = 0; k < FM_SCAN; k++) {
        if (x[-k] > ZERO_LINE) {
            above++;
            below = 0;
            if (above > 2)
                sign = 1;
        } else {
            below++;
            above = 0;
            if (below > 2)
                sign = -1;
        }
        if (sign != prevsign && prevsign != 0) {
            // x[-k+2] ... x[-k] confirmed the new side; x[-k+3] is the
            // last sample on the old one.
            if (first == 0) {
                first = crossing_fraction(x[-k + 3], x[-k + 2]) +
                        (int32_t)100 * k - 300;
            } else {
                last = k;
                crossings++;
            }
        }
        prevsign = sign;
    }

    int32_t f = 0;
    if (crossings != 0) {
        int32_t oldest = crossing_fraction(x[-last + 3], x[-last + 2]) +
                         (int32_t)100 * last - 300;
        int32_t span = oldest - first;  // hundredths of a sample
        // crossings half-periods in span / 100 samples of a clock of
        // realsamplerate / 10 Hz.
        f = ((int32_t)crossings * realsamplerate * 10) / (2 * span);
    }
    return (int16_t)f;
}

void demodsample_fm8(void)
{
    currentvalue = getvalue(fm8_frequency());
}

void demodfm8(void)
{
    bind_rxblock8();
    rx_walk_block(demodsample_fm8);
}
