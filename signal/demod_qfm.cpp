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

int16_t ich[QFM_ENTRIES], qch[QFM_ENTRIES];
int16_t ichdt[QFM_ENTRIES], qchdt[QFM_ENTRIES];
int16_t ampl[QFM_ENTRIES], freq[QFM_ENTRIES];

void processqfm16(void)
{
    const int16_t first = QFM_REACH;
    const int16_t end =
        QFM_ENTRIES - QFM_REACH;  // first entry without all neighbours above

    qfm_passes(rxblock16);

    // The three entries at each end lack neighbours for the derivative (the
    // samples above the block have not arrived yet).  A tone's frequency
    // changes slowly, so they repeat the nearest entry that has them all.
    for (int16_t j = 0; j < first; j++) {
        ichdt[j] = ichdt[first];
        qchdt[j] = qchdt[first];
        freq[j] = freq[first];
    }
    for (int16_t j = end; j < QFM_ENTRIES; j++) {
        ichdt[j] = ichdt[end - 1];
        qchdt[j] = qchdt[end - 1];
        freq[j] = freq[end - 1];
    }
}

int16_t qfm16_frequency(void)
{
    // Positions currentloc - 49 ... currentloc.
    const int16_t *f = freq + currentloc + 1;
    int32_t s = 0;
    for (int16_t i = 0; i < QFM_AVERAGE; i++)
        s += f[i];
    return qfm_hz(s);
}

void demodsample_qfm16(void)
{
    currentvalue = getvalue_inline(qfm16_frequency());
}

void demodqfm16(void)
{
    bind_rxblock16();
    processqfm16();
    qfm_values();
}
