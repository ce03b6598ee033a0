// The AM value of one window of 18 samples: three times their mean absolute
// deviation about their own mean, clipped at 255.  The hot part of AM
// reception, taken once per value; the DOS build has it in assembly
// (signal/i386/amvalue.S, which takes the constants below from
// signal/i386/offsets.cpp) instead of amvalue.cpp, held to the same values by
// the bit-exactness test of the DOS image.
#ifndef KAVIX_SIGNAL_AMVALUE_H
#define KAVIX_SIGNAL_AMVALUE_H

#include <stdint.h>

enum {
    AM_WINDOW = 18,      // samples behind one value
    AM_GAIN = 3,         // the value is AM_GAIN times the mean deviation ...
    AM_VALUE_MAX = 255,  // ... clipped here
    AM16_STEP = 256      // a 16-bit sample counts 1/AM16_STEP of an 8-bit step
};

extern "C" {
// window points at the oldest of the 18 samples.
uint8_t am_value8(const uint8_t *window);
uint8_t am_value16(const int16_t *window);
}

#endif
