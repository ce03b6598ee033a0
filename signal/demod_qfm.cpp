// Quadrature FM reception (16-bit).  Once per block the samples become an
// analytic signal: the in-phase channel is the sample delayed by 13, the
// quadrature channel a 14-tap Hilbert filter over 27 samples.  Both are
// differentiated, and the instantaneous frequency (Q I' - I Q') / (I^2 + Q^2)
// is formed at every position of the block and at the 50 in front of it.
// A value is then the mean of 50 of those frequencies.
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
    const int16_t first = QFM_REACH;
    const int16_t end =
        QFM_ENTRIES - QFM_REACH;  // first entry without all neighbours above

    qfm_passes((const int16_t *)block);

    // The three entries at each end lack neighbours for the derivative (the
    // samples above the block have not arrived yet).  A tone's frequency
    // changes slowly, so they repeat the nearest entry that has them all.
    for (int16_t j = 0; j < first; j++) {
        qfm.ichdt[j] = qfm.ichdt[first];
        qfm.qchdt[j] = qfm.qchdt[first];
        qfm.freq[j] = qfm.freq[first];
    }
    for (int16_t j = end; j < QFM_ENTRIES; j++) {
        qfm.ichdt[j] = qfm.ichdt[end - 1];
        qfm.qchdt[j] = qfm.qchdt[end - 1];
        qfm.freq[j] = qfm.freq[end - 1];
    }
}

int16_t qfm16_frequency(const session_state &s)
{
    // Positions currentloc - 49 ... currentloc.
    const int16_t *f = qfm.freq + s.currentloc + 1;
    int32_t sum = 0;
    for (int16_t i = 0; i < QFM_AVERAGE; i++)
        sum += f[i];
    return qfm_hz(sum);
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
