// Quadrature FM reception (16-bit).  Once per block the samples become an
// analytic signal: the in-phase channel is the sample delayed by 13, the
// quadrature channel a 14-tap Hilbert filter over 27 samples.  Both are
// differentiated, and the instantaneous frequency (Q I' - I Q') / (I^2 + Q^2)
// is formed at every position of the block and at the 50 in front of it.
// A value is then the mean of 50 of those frequencies, which the
// preparation leaves for every read position.
//
// Entry j belongs to position n = j - 50 (filter over x[n-26] ... x[n]).
#include "signal/demod.h"

#include "signal/getvalue.h"
#include "signal/qfmpasses.h"
#include "signal/qfmvalues.h"
#include "signal/rxblock.h"

qfm_arrays qfm;

void processqfm16(const void *block)
{
    qfm_passes((const int16_t *)block);
}

int16_t qfm16_frequency(const session_state &s)
{
    // The mean over positions currentloc - 49 ... currentloc.
    return qfm.slot[QFM_FRONT + s.currentloc];
}

void demodsample_qfm16(session_state &s)
{
    s.currentvalue = getvalue_inline(qfm16_frequency(s), s.rxmode);
}

void demodqfm16(session_state &s, void *block)
{
    processqfm16(block);
    qfm_values(s, block);
}
