// The quadrature FM passes in C++ (the DOS build has them in assembly).
// Entry j belongs to position n = j - QFM_LEAD: the in-phase channel is the
// sample delayed by QFM_DELAY, the quadrature channel a 14-tap Hilbert filter
// over 27 samples (its taps and shifts in signal/qfmpasses.h); both are
// differentiated and the instantaneous frequency (Q I' - I Q') / (I^2 + Q^2)
// formed.
#include "signal/qfmpasses.h"

#include "signal/demod.h"
#include "platform/platform.h"

// Everything here is 32-bit two's complement: products that may leave 32
// bits are formed unsigned (wrapping), right shifts are arithmetic.
static int32_t wrap32(uint32_t v)
{
    return (int32_t)v;
}

// The derivative of channel a at entry j: a 7-tap central difference.
static HOT_INLINE int16_t derivative(int32_t d1, int32_t d2, int32_t d3)
{
    int32_t d = (int32_t)QFM_DERIVATIVE_TAP1 * d1 -
                (int32_t)QFM_DERIVATIVE_TAP2 * d2 +
                (int32_t)QFM_DERIVATIVE_TAP3 * d3;
    return (int16_t)(d >> QFM_DERIVATIVE_SHIFT);
}

// Pass 1 for entry j: the two channels, the amplitude, and the in-phase
// channel's derivative, which is the sample's own neighbourhood (the in-phase
// channel is the sample delayed) and shares two differences with the filter.
static HOT_INLINE void channels(const int16_t *x, int16_t j)
{
    const int16_t *c = x + (j - QFM_LEAD - QFM_DELAY);
    int32_t d1 = c[1] - c[-1];
    int32_t d3 = c[3] - c[-3];
    int32_t q = (int32_t)QFM_HILBERT_TAP1 * d1 +
                (int32_t)QFM_HILBERT_TAP3 * d3 +
                (int32_t)QFM_HILBERT_TAP5 * (c[5] - c[-5]) +
                (int32_t)QFM_HILBERT_TAP7 * (c[7] - c[-7]) +
                (int32_t)QFM_HILBERT_TAP9 * (c[9] - c[-9]) +
                (int32_t)QFM_HILBERT_TAP11 * (c[11] - c[-11]) +
                (int32_t)QFM_HILBERT_TAP13 * (c[13] - c[-13]);
    int16_t qv = (int16_t)(wrap32((uint32_t)q * (uint32_t)QFM_HILBERT_GAIN) >>
                           QFM_HILBERT_SHIFT);
    int16_t iv = c[0];
    qfm.qch[j] = qv;
    qfm.ich[j] = iv;
    uint32_t ii = (uint32_t)((int32_t)iv * iv);
    uint32_t qq = (uint32_t)((int32_t)qv * qv);
    qfm.ampl[j] = (int16_t)(wrap32(ii + qq) >> QFM_AMPLITUDE_SHIFT);
    qfm.ichdt[j] = derivative(d1, c[2] - c[-2], d3);
}

// Pass 2 for entry j, once the quadrature channel is known three entries
// beyond it: its derivative and the instantaneous frequency.  The +1 keeps
// the divisor non-zero.
static HOT_INLINE void frequency(int16_t j)
{
    const int16_t *a = qfm.qch + j;
    int16_t qd = derivative(a[1] - a[-1], a[2] - a[-2], a[3] - a[-3]);
    qfm.qchdt[j] = qd;
    int32_t d = (((int32_t)a[0] * qfm.ichdt[j]) >> QFM_PRODUCT_SHIFT) -
                (((int32_t)qfm.ich[j] * qd) >> QFM_PRODUCT_SHIFT);
    d = wrap32((uint32_t)d << QFM_SCALE_SHIFT);
    int16_t divisor = (int16_t)(qfm.ampl[j] + 1);
    qfm.freq[j] = (int16_t)(d / divisor);
}

void qfm_passes(const int16_t *x)
{
    // Both passes in one walk, the second three entries behind the first.
    for (int16_t j = 0; j < 2 * QFM_REACH; j++)
        channels(x, j);
    for (int16_t j = 2 * QFM_REACH; j < QFM_ENTRIES; j++) {
        channels(x, j);
        frequency((int16_t)(j - QFM_REACH));
    }
}
