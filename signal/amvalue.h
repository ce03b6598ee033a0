// The AM value of one window of 18 samples: three times their mean absolute
// deviation about their own mean, clipped at 255.  The hot part of AM
// reception, taken once per value; the DOS build has it in assembly
// (platform/dos/amvalue.S) instead of amvalue.cpp, held to the same values by
// the bit-exactness test of the DOS image.
#ifndef KAVIX_SIGNAL_AMVALUE_H
#define KAVIX_SIGNAL_AMVALUE_H

#include <stdint.h>

enum { AM_WINDOW = 18 };

extern "C" {
// window points at the oldest of the 18 samples.
uint8_t am_value8(const uint8_t *window);
uint8_t am_value16(const int16_t *window);
}

#endif
