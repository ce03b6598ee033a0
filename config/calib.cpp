// The calibrated card rate, the AM carrier step and the sine table, computed
// once at start-up after the card probe.
#include "config/calib.h"

#include "config/settings.h"
#include "platform/platform.h"

uint16_t samplerate = 43200;
int32_t realsamplerate = 0;
int32_t AddPhase = 0;
int8_t outsignal_steps[360];

// The card's measured offset from its nominal rate, in tenths of Hz, for
// 16-bit and for 8-bit transfers; corfactor corrects it further.
enum { RATE_OFFSET_16BIT = 104, RATE_OFFSET_8BIT = 1882 };

void calibrate(int16_t sixteen)
{
    int32_t r = (int32_t)samplerate * 10 + (int32_t)corfactor;
    r += sixteen ? RATE_OFFSET_16BIT : RATE_OFFSET_8BIT;
    realsamplerate = r;

    // Whole samples in one period of the 2400 Hz carrier (48000 is twice
    // 2400 Hz in tenths of Hz); the carrier steps one Nth of a turn.
    int32_t n = (2 * realsamplerate) / 48000;
    AddPhase = 3600000L / n;

    int16_t previous = 0;
    for (int16_t k = 0; k < 360; k++) {
        double angle = (double)k * 2.0 * 3.14159265358979323846 / 360.0;
        int16_t entry = (int16_t)(3000.0 * pc_sin(angle));
        outsignal_steps[k] = (int8_t)(entry - previous);
        previous = entry;
    }
}

void sine_from_steps(int16_t table[360])
{
    int16_t entry = 0;
    for (int16_t k = 0; k < 360; k++) {
        entry = (int16_t)(entry + outsignal_steps[k]);
        table[k] = entry;
    }
}
