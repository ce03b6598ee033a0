// The quadrature FM preparation in C++ (the DOS build has it in assembly).
// Entry j belongs to position n = j - QFM_LEAD: the in-phase channel is the
// sample delayed by QFM_DELAY, the quadrature channel a 14-tap Hilbert filter
// over 27 samples (its taps and shifts in signal/qfmpasses.h); both are
// differentiated and the instantaneous frequency (Q I' - I Q') / (I^2 + Q^2)
// formed, then summed over the 50 entries behind each reading.  The slots
// each entry uses are laid out in signal/qfmpasses.h.
#include "signal/qfmpasses.h"

#include "platform/platform.h"

// Everything here is 32-bit two's complement: products that may leave 32
// bits are formed unsigned (wrapping), right shifts are arithmetic.
static int32_t wrap32(uint32_t v)
{
    return (int32_t)v;
}

// A 7-tap central difference over the differences dk = a[k] - a[-k].
static HOT_INLINE int16_t derivative(int32_t d1, int32_t d2, int32_t d3)
{
    int32_t d = (int32_t)QFM_DERIVATIVE_TAP1 * d1 -
                (int32_t)QFM_DERIVATIVE_TAP2 * d2 +
                (int32_t)QFM_DERIVATIVE_TAP3 * d3;
    return (int16_t)(d >> QFM_DERIVATIVE_SHIFT);
}

// The sample entry j is centred on: its in-phase channel.
static HOT_INLINE const int16_t *centre(const int16_t *x, int16_t j)
{
    return x + (j - QFM_LEAD - QFM_DELAY);
}

// Entry j's quadrature channel, and its in-phase derivative, which is the
// sample's own neighbourhood (the in-phase channel is the sample delayed)
// and shares two differences with the filter.
static HOT_INLINE void channels(const int16_t *x, int16_t *a, int16_t j)
{
    const int16_t *c = centre(x, j);
    int32_t d1 = c[1] - c[-1];
    int32_t d3 = c[3] - c[-3];
    int32_t q = (int32_t)QFM_HILBERT_TAP1 * d1 +
                (int32_t)QFM_HILBERT_TAP3 * d3 +
                (int32_t)QFM_HILBERT_TAP5 * (c[5] - c[-5]) +
                (int32_t)QFM_HILBERT_TAP7 * (c[7] - c[-7]) +
                (int32_t)QFM_HILBERT_TAP9 * (c[9] - c[-9]) +
                (int32_t)QFM_HILBERT_TAP11 * (c[11] - c[-11]) +
                (int32_t)QFM_HILBERT_TAP13 * (c[13] - c[-13]);
    a[j + QFM_AHEAD] =
        (int16_t)(wrap32((uint32_t)q * QFM_HILBERT_GAIN) >> QFM_HILBERT_SHIFT);
    a[j] = derivative(d1, c[2] - c[-2], d3);
}

// Entry k's frequency, once the quadrature channel is known QFM_REACH
// entries beyond it: the amplitude, the quadrature derivative, the cross
// products.  The +1 keeps the divisor non-zero.
static HOT_INLINE int16_t frequency(const int16_t *x, const int16_t *a,
                                    int16_t k)
{
    const int16_t *q = a + k + QFM_AHEAD;
    int16_t qv = q[0];
    int16_t iv = centre(x, k)[0];
    uint32_t ii = (uint32_t)((int32_t)iv * iv);
    uint32_t qq = (uint32_t)((int32_t)qv * qv);
    int16_t ampl = (int16_t)(wrap32(ii + qq) >> QFM_AMPLITUDE_SHIFT);
    int16_t qd = derivative(q[1] - q[-1], q[2] - q[-2], q[3] - q[-3]);
    int32_t d = (((int32_t)qv * a[k]) >> QFM_PRODUCT_SHIFT) -
                (((int32_t)iv * qd) >> QFM_PRODUCT_SHIFT);
    d = wrap32((uint32_t)d << QFM_SCALE_SHIFT);
    int16_t divisor = (int16_t)(ampl + 1);
    return (int16_t)(d / divisor);
}

// Entry e's frequency f joins the window sum, the frequency of entry
// e - QFM_AVERAGE leaves it, and the reading of the window that ends at e
// takes the slot of the one that left.
static HOT_INLINE void window(int16_t *a, int32_t &sum, int16_t e, int16_t f)
{
    sum += f - a[e - QFM_AVERAGE];
    a[e - QFM_AVERAGE] = qfm_hz(sum);
}

void qfm_passes(const int16_t *x)
{
    int16_t *a = qfm.slot + QFM_FRONT;
    for (int16_t i = -QFM_FRONT; i < 0; i++)
        a[i] = 0;
    // The three entries at each end lack neighbours for the derivative (the
    // samples above the block have not arrived yet).  A tone's frequency
    // changes slowly, so they repeat the nearest entry that has them all.
    const int16_t first = QFM_REACH;
    for (int16_t j = 0; j <= first + QFM_REACH; j++)
        channels(x, a, j);
    int16_t f = frequency(x, a, first);
    for (int16_t k = 0; k <= first; k++)
        a[k] = f;
    int32_t sum = (first + 1) * f;
    // Then the channels and the frequency QFM_REACH entries behind them.
    for (int16_t j = first + QFM_REACH + 1; j < QFM_ENTRIES; j++) {
        channels(x, a, j);
        int16_t k = (int16_t)(j - QFM_REACH);
        f = frequency(x, a, k);
        a[k] = f;
        window(a, sum, k, f);
    }
    for (int16_t e = QFM_ENTRIES - QFM_REACH; e < QFM_ENTRIES; e++)
        window(a, sum, e, f);
}
