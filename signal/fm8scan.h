// The zero-crossing scan of 8-bit FM reception: the tone's frequency in Hz
// from the 50 samples up to x (x[0] the newest, x[-49] the oldest), 0 when
// they hold fewer than two crossings.  The hot part of FM reception on 8-bit
// cards, taken once per value; the DOS build has it in assembly
// (signal/i386/fm8scan.S, which takes the constants below from
// signal/i386/offsets.cpp) instead of fm8scan.cpp, held to the same values by
// the bit-exactness test of the DOS image.
#ifndef KAVIX_SIGNAL_FM8SCAN_H
#define KAVIX_SIGNAL_FM8SCAN_H

#include <stdint.h>

enum {
    FM_SCAN = 50,     // samples scanned
    ZERO_LINE = 128,  // the 8-bit samples' zero
    // Where a crossing lies, in FM_CROSSING_STEPS per sample; realsamplerate
    // counts FM_RATE_STEPS per Hz, so that crossings / 2 over span steps
    // is crossings * realsamplerate * FM_HZ_SCALE / (2 span) Hz.
    FM_CROSSING_STEPS = 100,
    FM_RATE_STEPS = 10,
    FM_HZ_SCALE = FM_CROSSING_STEPS / FM_RATE_STEPS
};
static_assert(FM_CROSSING_STEPS % FM_RATE_STEPS == 0, "FM_HZ_SCALE is exact");

extern "C" int16_t fm8_frequency_at(const uint8_t *x);

#endif
