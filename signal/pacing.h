// The pacing step that receive and transmit share: a value every
// realsamplerate / data samples, the remainder carried.  While the carried
// remainder lies in 1 ... data (where every step leaves it) a step is
// `whole` or `whole + 1` samples, decided by one addition.  What does not fit
// that (a session's first step, a step too long for the read position or
// the block) goes the long way, by one division, in the pacing's own code.
// The DOS build's assembly loops have the same step as a macro
// (signal/i386/pacing.inc).
#ifndef KAVIX_SIGNAL_PACING_H
#define KAVIX_SIGNAL_PACING_H

#include <stdint.h>

#include "platform/platform.h"

struct pacing_step {
    int32_t data;   // tenths per value: the data rate or the fixed pace
    int32_t whole;  // realsamplerate / data
    int32_t part;   // realsamplerate % data
};

// The samples of one step, the remainder moved on; for a remainder within
// 1 ... p.data only.
HOT_INLINE int32_t quick_step(const pacing_step &p, int32_t &fraction)
{
    int32_t n = p.whole;
    fraction += p.part;
    if (fraction > p.data) {
        fraction -= p.data;
        n++;
    }
    return n;
}

#endif
