// The value walk of quadrature FM reception: every value of the block from
// the frequencies processqfm16 left in freq, queued, the read position
// stepped as every receive hook steps it.  The hot part of quadrature
// reception after the block's preparation; the DOS build has it in assembly
// (signal/i386/qfmvalues.S, which takes the constants below from
// signal/i386/offsets.cpp) instead of qfmvalues.cpp, held to the same values
// by the bit-exactness test of the DOS image.
#ifndef KAVIX_SIGNAL_QFMVALUES_H
#define KAVIX_SIGNAL_QFMVALUES_H

#include <stdint.h>

#include "platform/platform.h"
#include "signal/state.h"

enum {
    QFM_AVERAGE = 50,                   // frequencies behind one value
    QFM_SLIDE_LIMIT = QFM_AVERAGE / 2,  // longer steps sum the window afresh
    // Scaled to Hz at the nominal 43200 samples per second: the mean of the
    // 50 frequencies times 700 / 1024, i.e. their sum times 14 / 1024 (exact).
    QFM_HZ_FACTOR = 14,
    QFM_HZ_SHIFT = 10
};

HOT_INLINE int16_t qfm_hz(int32_t sum)
{
    return (int16_t)((sum * QFM_HZ_FACTOR) >> QFM_HZ_SHIFT);
}

// The walk over the block prepared in qfm, with the pacing and the queue of s.
extern "C" void qfm_values(session_state &s, const void *block);

#endif
