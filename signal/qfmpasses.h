// The two passes of the quadrature FM block preparation over every entry
// but the three at each end that lack neighbours for the derivative: the
// channels, the amplitude, both derivatives and the instantaneous frequency
// into ich, qch, ampl, ichdt, qchdt and freq.  The hot part of quadrature
// reception; the DOS build has it in assembly (signal/i386/qfmpasses.S,
// which takes the constants below from signal/i386/offsets.cpp) instead of
// qfmpasses.cpp, held to the same arrays by the bit-exactness test of the
// DOS image.
#ifndef KAVIX_SIGNAL_QFMPASSES_H
#define KAVIX_SIGNAL_QFMPASSES_H

#include <stdint.h>

enum {
    QFM_REACH = 3,  // neighbours the derivative takes on each side

    // Entry j belongs to position j - QFM_LEAD; its in-phase channel is the
    // sample QFM_DELAY before that, the centre of the quadrature filter.
    QFM_LEAD = 50,   // positions in front of the block
    QFM_DELAY = 13,  // the filter's delay, matched by the in-phase channel

    // The quadrature channel: the Hilbert filter's taps over the differences
    // c[k] - c[-k] for k = 1, 3, ..., 13, the sum times QFM_HILBERT_GAIN
    // taken >> QFM_HILBERT_SHIFT.
    QFM_HILBERT_TAP1 = 6365,
    QFM_HILBERT_TAP3 = 2121,
    QFM_HILBERT_TAP5 = 1271,
    QFM_HILBERT_TAP7 = 907,
    QFM_HILBERT_TAP9 = 704,
    QFM_HILBERT_TAP11 = 575,
    QFM_HILBERT_TAP13 = 485,
    QFM_HILBERT_GAIN = 6,
    QFM_HILBERT_SHIFT = 16,
    // The amplitude: (I^2 + Q^2) >> QFM_AMPLITUDE_SHIFT.
    QFM_AMPLITUDE_SHIFT = 16,
    // Both derivatives: (TAP1 d1 - TAP2 d2 + TAP3 d3) >> QFM_DERIVATIVE_SHIFT,
    // dk = a[k] - a[-k].
    QFM_DERIVATIVE_TAP1 = 3930,
    QFM_DERIVATIVE_TAP2 = 797,
    QFM_DERIVATIVE_TAP3 = 90,
    QFM_DERIVATIVE_SHIFT = 11,
    // The frequency: ((Q I' >> PRODUCT_SHIFT) - (I Q' >> PRODUCT_SHIFT)) <<
    // SCALE_SHIFT over the amplitude + 1.
    QFM_PRODUCT_SHIFT = 13,
    QFM_SCALE_SHIFT = 9
};

// x: sample 0 of the block, with the history in front of it.
extern "C" void qfm_passes(const int16_t *x);

#endif
