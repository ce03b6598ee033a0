// The input level with the radio connected: a few seconds recorded the way
// a receive session records, their peak and RMS level against the window
// of the demodulator this card will use.  Information: it fails nothing.
#ifndef KAVIX_CHECK_LEVEL_H
#define KAVIX_CHECK_LEVEL_H

#include <stdint.h>

// Records `seconds` (ends on BIOS ticks) in the width KAVIX will use and
// prints the levels and what to change, or that the input was silent.
void report_level(uint16_t seconds);

#endif
