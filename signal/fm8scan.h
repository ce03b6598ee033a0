// The zero-crossing scan of 8-bit FM reception: the tone's frequency in Hz
// from the 50 samples up to x (x[0] the newest, x[-49] the oldest), 0 when
// they hold fewer than two crossings.  The hot part of FM reception on 8-bit
// cards, taken once per value; the DOS build has it in assembly
// (platform/dos/fm8scan.S) instead of fm8scan.cpp, held to the same values by
// the bit-exactness test of the DOS image.
#ifndef KAVIX_SIGNAL_FM8SCAN_H
#define KAVIX_SIGNAL_FM8SCAN_H

#include <stdint.h>

enum {
    FM_SCAN = 50,    // samples scanned
    ZERO_LINE = 128  // the 8-bit samples' zero
};

extern "C" int16_t fm8_frequency_at(const uint8_t *x);

#endif
