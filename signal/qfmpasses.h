// The two passes of the quadrature FM block preparation over every entry
// but the three at each end that lack neighbours for the derivative: the
// channels, the amplitude, both derivatives and the instantaneous frequency
// into ich, qch, ampl, ichdt, qchdt and freq.  The hot part of quadrature
// reception; the DOS build has it in assembly (platform/dos/qfmpasses.S)
// instead of qfmpasses.cpp, held to the same arrays by the bit-exactness
// test of the DOS image.
#ifndef KAVIX_SIGNAL_QFMPASSES_H
#define KAVIX_SIGNAL_QFMPASSES_H

#include <stdint.h>

enum { QFM_REACH = 3 };  // neighbours the derivative takes on each side

// x: sample 0 of the block, with the history in front of it.
extern "C" void qfm_passes(const int16_t *x);

#endif
