// The quadrature FM block preparation, one walk over every entry: the
// channels, the amplitude, both derivatives and the instantaneous frequency
// of each, and the 50-entry window sums the value walk reads, in Hz.  The
// hot part of quadrature reception; the DOS build has it in assembly
// (signal/i386/qfmpasses.S, which takes the constants below from
// signal/i386/offsets.cpp) instead of qfmpasses.cpp, held to the same
// readings by the bit-exactness test of the DOS image.
//
// Nothing but the window sums outlives the walk, so one array of slots
// (qfm.slot, signal/demod.h) carries every entry's intermediates for as long
// as they are needed.  Slot s stands at a[s - QFM_FRONT]; entry j uses
//   a[j + QFM_AHEAD]  its quadrature channel, from entry j's channels until
//                     the derivative of entry j + QFM_REACH has taken it;
//   a[j]              its in-phase derivative, until entry j's frequency
//                     replaces it, which stays until the window has moved
//                     past it, when the reading at read position j
//                     replaces it;
//   a[loc]            at the end, the reading in Hz at position loc (-1 ...
//                     RX_BLOCK - 1): the mean of the frequencies of entries
//                     loc + 1 ... loc + QFM_AVERAGE.
// The QFM_FRONT slots below entry 0 are zero while the first windows fill.
#ifndef KAVIX_SIGNAL_QFMPASSES_H
#define KAVIX_SIGNAL_QFMPASSES_H

#include <stdint.h>

#include "signal/demod.h"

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
    QFM_SCALE_SHIFT = 9,

    QFM_AVERAGE = 50  // frequencies behind one reading
};

// The front slots are those the first windows' sums read while they fill:
// entry QFM_REACH + 1 is the first whose window reaches below entry 0.
static_assert(QFM_FRONT == QFM_AVERAGE - QFM_REACH - 1, "front slots");
// The quadrature channels of entries j - 2 QFM_REACH ... j wait above the
// in-phase derivatives of entries j - QFM_REACH ... j.
static_assert(QFM_AHEAD == 2 * QFM_REACH + 1, "quadrature slots");

// The reading in Hz of a window sum: the mean of the 50 frequencies times
// 700 / 1024 (the nominal 43200 samples per second), i.e. the sum times
// 14 / 1024 (exact).
enum { QFM_HZ_FACTOR = 14, QFM_HZ_SHIFT = 10 };
HOT_INLINE int16_t qfm_hz(int32_t sum)
{
    return (int16_t)((sum * QFM_HZ_FACTOR) >> QFM_HZ_SHIFT);
}

// x: sample 0 of the block, with the history in front of it.
extern "C" void qfm_passes(const int16_t *x);

#endif
